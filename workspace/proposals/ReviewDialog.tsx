import type { Proposal } from '@tarvix/client/model';
import { X } from 'lucide-react';
import { useState } from 'react';
import { DraftEditor } from '../layer/DraftEditor';
import { Button, Dialog, DialogClose, DialogContent, DialogFooter } from '../ui';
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
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent
        title="Review proposal"
        description={
          proposal.rationale ? <span className="whitespace-pre-wrap">{proposal.rationale}</span> : undefined
        }
        className="w-[min(92vw,72rem)]! gap-3 overflow-hidden"
      >
        <DialogClose asChild>
          <Button variant="ghost" size="icon" aria-label="Close" className="absolute top-3 right-3">
            <X className="size-4" aria-hidden />
          </Button>
        </DialogClose>
        {edited === null ? (
          <div className="min-h-0 flex-1 overflow-auto rounded border border-zinc-200 dark:border-zinc-800">
            <LineDiffView before={draftMd} after={proposal.proposedMd} />
          </div>
        ) : (
          <DraftEditor
            value={edited}
            onChange={setEdited}
            label="Proposed draft"
            autoFocus
            className="h-[60vh] shrink-0 rounded border border-zinc-200 dark:border-zinc-800"
          />
        )}
        <DialogFooter className="items-center">
          {mayDecide ? (
            <>
              <Button variant="outline" onClick={() => decide(onReject)}>
                Reject
              </Button>
              {edited === null && (
                <Button variant="outline" onClick={() => setEdited(proposal.proposedMd)}>
                  Edit
                </Button>
              )}
              <Button disabled={accepting} onClick={accept}>
                {edited === null ? 'Accept' : 'Accept edited'}
              </Button>
            </>
          ) : (
            <p className="text-sm text-zinc-600 dark:text-zinc-400">Only the layer owner can decide.</p>
          )}
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
