import { askThreadAgent, useApi } from '@tarvix/client/api';
import { useAction } from '@tarvix/client/cache';
import { describeError } from '@tarvix/client/errors';
import { useCallback, useState } from 'react';
import { toast } from 'sonner';
import { agentNotStarted } from './text';

export interface AskAgent {
  /** The run last started on each thread from this list, by thread id. */
  runs: Readonly<Record<string, string>>;
  ask(threadId: string, resolve: boolean): void;
}

/**
 * Asks the local host to let an agent reply on a thread, and remembers the
 * run it started so the thread can follow it. The map lives as long as the
 * list that holds it. A failure has its own toast, never the generic one.
 */
export function useAskAgent(projectId: string): AskAgent {
  const { hostApi } = useApi();
  const [runs, setRuns] = useState<Record<string, string>>({});
  const call = useAction(
    ({ threadId, resolve }: { threadId: string; resolve: boolean }) =>
      askThreadAgent(hostApi, threadId, projectId, resolve),
    {
      silent: true,
      onSuccess: (run, { threadId }) => setRuns((current) => ({ ...current, [threadId]: run.id })),
      onError: (error) => toast.error(agentNotStarted(describeError(error))),
    },
  );
  const { mutate } = call;
  const ask = useCallback((threadId: string, resolve: boolean) => mutate({ threadId, resolve }), [mutate]);
  return { runs, ask };
}
