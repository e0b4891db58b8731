import { useQuery } from '@tanstack/react-query';
import { acceptProposal, rejectProposal, useApi } from '@tarvix/client/api';
import { queries, useAction } from '@tarvix/client/cache';
import { describeError } from '@tarvix/client/errors';
import type { Layer, Proposal } from '@tarvix/client/model';
import { useState } from 'react';
import { ProposalList } from './ProposalList';
import { ReviewDialog } from './ReviewDialog';

interface Props {
  /** The newest loaded layer record. */
  layer: Layer;
  /** The layer page's may-write rule. */
  mayDecide: boolean;
}

export function ProposalsTab({ layer, mayDecide }: Props) {
  const { api } = useApi();
  const list = useQuery(queries.proposals(api, layer.id));
  const [open, setOpen] = useState<Proposal | null>(null);
  const accept = useAction((args: { id: string; editedMd?: string }) =>
    acceptProposal(api, args.id, args.editedMd === undefined ? {} : { editedMd: args.editedMd }),
  );
  const reject = useAction((id: string) => rejectProposal(api, id));

  // Resolves whether the call succeeded; the runner has already toasted a failure.
  const settle = (run: Promise<unknown>) =>
    run.then(
      () => true,
      () => false,
    );

  return (
    <>
      {list.data ? (
        <ProposalList proposals={list.data} draftHash={layer.draftHash} onOpen={setOpen} />
      ) : (
        list.error && <p className="p-3 text-sm text-zinc-500">{describeError(list.error)}</p>
      )}
      {open && (
        <ReviewDialog
          key={open.id}
          proposal={open}
          draftMd={layer.draftMd}
          mayDecide={mayDecide}
          onAccept={(editedMd) => settle(accept.mutateAsync({ id: open.id, editedMd }))}
          onReject={() => settle(reject.mutateAsync(open.id))}
          onClose={() => setOpen(null)}
        />
      )}
    </>
  );
}
