import type { Proposal } from '@tarvix/client/model';
import { proposalMeta, proposalTitle } from './entry';

interface Props {
  proposals: readonly Proposal[];
  draftHash: string;
  onOpen(proposal: Proposal): void;
}

export function ProposalList({ proposals, draftHash, onOpen }: Props) {
  if (proposals.length === 0) {
    return <p className="p-3 text-sm text-zinc-500">No pending proposals.</p>;
  }
  return (
    <ul className="flex flex-col gap-1 p-2">
      {proposals.map((p) => (
        <li key={p.id}>
          <button
            type="button"
            onClick={() => onOpen(p)}
            className="w-full rounded-md px-2 py-1.5 text-left hover:bg-zinc-100 dark:hover:bg-zinc-800"
          >
            <span className="block text-sm font-medium">{proposalTitle(p)}</span>
            <span className="block text-xs text-zinc-500">{proposalMeta(p, draftHash)}</span>
            {p.rationale && (
              <span className="mt-0.5 line-clamp-2 block text-xs text-zinc-600 dark:text-zinc-400">
                {p.rationale}
              </span>
            )}
          </button>
        </li>
      ))}
    </ul>
  );
}
