import { useIsFetching, useQuery } from '@tanstack/react-query';
import { usePlainHostApi } from '@tarvix/client/api';
import { queries } from '@tarvix/client/cache';
import { useState } from 'react';
import { Button, Dialog, DialogContent, DialogFooter } from '../ui';
import { CheckList } from './CheckList';
import { openSections, setupBodyWithoutReply, setupDescription } from './checks';

export interface SetupDialogProps {
  projectId: string;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onLinkRepository: () => void;
}

export function SetupDialog(props: SetupDialogProps) {
  // Mounted only while open: the open sections are view state of one opening.
  return props.open ? <SetupDialogBody {...props} /> : null;
}

function SetupDialogBody({ projectId, open, onOpenChange, onLinkRepository }: SetupDialogProps) {
  const plainHost = usePlainHostApi();
  const setupQuery = queries.setup(plainHost, projectId);
  const setup = useQuery(setupQuery);
  const fetching = useIsFetching({ queryKey: setupQuery.queryKey }) > 0;
  const [chosen, setChosen] = useState<string[] | null>(null);
  const reply = setup.data;

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent
        title="Set up this computer"
        description={setupDescription(reply)}
        className="w-[min(92vw,40rem)]"
      >
        {reply ? (
          <CheckList
            reply={reply}
            open={openSections(reply, chosen)}
            onOpenChange={setChosen}
            onLinkRepository={onLinkRepository}
          />
        ) : (
          <p className="text-sm text-zinc-600 dark:text-zinc-400">{setupBodyWithoutReply(setup.isError)}</p>
        )}
        <DialogFooter>
          <Button variant="outline" disabled={fetching} onClick={() => void setup.refetch()}>
            {fetching ? 'Checking…' : 'Check again'}
          </Button>
          <Button onClick={() => onOpenChange(false)}>Close</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
