import type { BranchInfo } from '@tarvix/client/model';
import { branchDetail, NO_BRANCHES } from './text';

export interface BranchListProps {
  branches: readonly BranchInfo[];
  selected: string | null;
  onSelect: (name: string) => void;
}

export function BranchList({ branches, selected, onSelect }: BranchListProps) {
  if (branches.length === 0) return <p className="text-sm text-zinc-500 dark:text-zinc-400">{NO_BRANCHES}</p>;
  return (
    <ul aria-label="Branches" className="flex flex-col gap-1">
      {branches.map((branch) => {
        const current = branch.name === selected;
        return (
          <li key={branch.name}>
            <button
              type="button"
              aria-pressed={current}
              onClick={() => onSelect(branch.name)}
              className={`flex w-full flex-col gap-0.5 rounded border px-3 py-2 text-left hover:bg-zinc-50 focus-visible:outline-2 focus-visible:outline-sky-500 dark:hover:bg-zinc-900 ${
                current
                  ? 'border-sky-500 ring-1 ring-sky-500 dark:border-sky-400 dark:ring-sky-400'
                  : 'border-zinc-200 dark:border-zinc-800'
              }`}
            >
              <span className="truncate font-mono text-sm">{branch.name}</span>
              <span className="text-xs text-zinc-500 dark:text-zinc-400">{branchDetail(branch)}</span>
            </button>
          </li>
        );
      })}
    </ul>
  );
}
