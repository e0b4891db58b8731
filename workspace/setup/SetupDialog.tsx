import { useIsFetching, useQuery } from '@tanstack/react-query';
import { plainHostApi } from '@tarvix/client/api';
import { queries } from '@tarvix/client/cache';
import { useState } from 'react';
import { buttonStyle, DialogShell } from '../frame/DialogShell';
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
  const setupQuery = queries.setup(plainHostApi, projectId);
  const setup = useQuery(setupQuery);
  const fetching = useIsFetching({ queryKey: setupQuery.queryKey }) > 0;
  const [chosen, setChosen] = useState<string[] | null>(null);
  const reply = setup.data;

  return (
    <DialogShell
      open={open}
      onOpenChange={onOpenChange}
      wide
      title="Set up this computer"
      description={setupDescription(reply)}
      footer={
        <>
          <button
            type="button"
            disabled={fetching}
            onClick={() => void setup.refetch()}
            className={buttonStyle.outline}
          >
            {fetching ? 'Checking…' : 'Check again'}
          </button>
          <button type="button" onClick={() => onOpenChange(false)} className={buttonStyle.primary}>
            Close
          </button>
        </>
      }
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
    </DialogShell>
  );
}
