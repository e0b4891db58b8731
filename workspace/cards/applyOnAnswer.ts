import { useQuery, useQueryClient } from '@tanstack/react-query';
import { ApiError, startRun, useApi } from '@tarvix/client/api';
import { queries, queryKeys } from '@tarvix/client/cache';
import type { Session } from '@tarvix/client/model';
import { useCallback } from 'react';
import { toast } from 'sonner';
import { ANSWER_QUEUED, isWarm } from './rules';

interface Target {
  projectId: string;
  nodeId: string;
  layerId: string;
}

/**
 * Hands one just-answered card to the layer's agent while its session is warm.
 * Outside the action runner: no busy state, no refresh, and only a refusal for
 * a run already busy on the layer is worth telling; without a warm session the
 * answer waits for Apply answers.
 */
export function useApplyOnAnswer({ projectId, nodeId, layerId }: Target): (cardId: string) => void {
  const { api, hostApi } = useApi();
  const queryClient = useQueryClient();
  // Kept loaded while the tab is shown, so the newest session is at hand when an answer lands.
  useQuery(queries.session(api, nodeId, layerId));
  return useCallback(
    (cardId: string) => {
      const session = queryClient.getQueryData<Session | null>(queryKeys.sessions(nodeId, layerId));
      if (!isWarm(session)) return;
      startRun(hostApi, { projectId, layerId, kind: 'apply_answers', cardIds: [cardId] }).catch(
        (error: unknown) => {
          if (error instanceof ApiError && error.code === 'run_in_progress') toast.info(ANSWER_QUEUED);
        },
      );
    },
    [queryClient, hostApi, projectId, nodeId, layerId],
  );
}
