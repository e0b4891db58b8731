import type { Proposal } from '@tarvix/client/model';
import { Dialog } from 'radix-ui';
import { useState } from 'react';
import { ActionButton } from '../layer/ActionButton';
import { MarkdownEditor } from '../layer/MarkdownEditor';
import { LineDiffView } from './LineDiffView';

interface Props {
  /** The proposal as it was when opened; it may leave the list meanwhile. */
  proposal: Proposal;
  /** The newest loaded draft: the diff follows its refreshes. */
  draftMd: string;
  mayDecide: boolean;
  /** Each resolves true on success; a failure has already been reported. */
  onAccept(editedMd?: string): Promise<boolean>;
  onReject(): Promise<boolean>;
  onClose(): void;
}

export function ReviewDialog({ proposal, draftMd, mayDecide, onAccept, onReject, onClose }: Props) {
  const [edited, setEdited] = useState<string | null>(null);
  const [accepting, setAccepting] = useState(false);

  async function decide(call: () => Promise<boolean>) {
    if (await call()) onClose();
  }

  async function accept() {
    setAccepting(true);
    try {
      await decide(() => (edited === null ? onAccept() : onAccept(edited)));
    } finally {
      setAccepting(false);
    }
  }

  return (
    <Dialog.Root open onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content className="fixed top-1/2 left-1/2 z-50 flex max-h-[85vh] w-[min(90vw,72rem)] -translate-x-1/2 -translate-y-1/2 flex-col gap-3 rounded-lg bg-white p-4 shadow-xl dark:bg-zinc-900">
          <div>
            <Dialog.Title className="text-base font-semibold">Review proposal</Dialog.Title>
            {proposal.rationale ? (
              <Dialog.Description className="mt-1 text-sm whitespace-pre-wrap text-zinc-600 dark:text-zinc-400">
                {proposal.rationale}
              </Dialog.Description>
            ) : (
              <Dialog.Description className="sr-only">
                The current draft beside the proposed text
              </Dialog.Description>
            )}
          </div>
          {edited === null ? (
            <div className="min-h-0 flex-1 overflow-auto rounded border border-zinc-200 dark:border-zinc-800">
              <LineDiffView before={draftMd} after={proposal.proposedMd} />
            </div>
          ) : (
            <MarkdownEditor
              value={edited}
              onChange={setEdited}
              label="Proposed draft"
              className="h-[60vh] rounded border border-zinc-200 dark:border-zinc-800"
            />
          )}
          <div className="flex items-center justify-end gap-2">
            {mayDecide ? (
              <>
                <ActionButton onClick={() => decide(onReject)}>Reject</ActionButton>
                {edited === null && (
                  <ActionButton onClick={() => setEdited(proposal.proposedMd)}>Edit</ActionButton>
                )}
                <ActionButton variant="primary" disabled={accepting} onClick={accept}>
                  {edited === null ? 'Accept' : 'Accept edited'}
                </ActionButton>
              </>
            ) : (
              <p className="text-sm text-zinc-600 dark:text-zinc-400">Only the layer owner can decide.</p>
            )}
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
