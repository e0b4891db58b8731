import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useState, useSyncExternalStore } from 'react';
import { useApi } from '../api/context';
import { readAgentModel, subscribeAgentModel } from '../model/agentModel';
import type { AgentModel } from '../model/enums';
import type { RunEvent } from './events';
import { openLiveChannel } from './live';
import { readStore, subscribeStore } from './localStore';
import { openRunEvents } from './runEvents';

/** The project's live channel while the calling screen is shown; gives whether it is connected. */
export function useLiveChannel(projectId: string | null | undefined): boolean {
  const { serverUrl, token } = useApi();
  const queryClient = useQueryClient();
  const [connected, setConnected] = useState(false);
  useEffect(() => {
    setConnected(false);
    if (!projectId) return;
    return openLiveChannel({
      serverUrl,
      token,
      projectId,
      invalidate: (prefix) => {
        void queryClient.invalidateQueries(prefix ? { queryKey: prefix } : undefined);
      },
      onConnected: setConnected,
    });
  }, [serverUrl, token, projectId, queryClient]);
  return connected;
}

/** The events of a run received so far; empty without a run id. */
export function useRunEvents(runId: string | null | undefined, baseUrl?: string): RunEvent[] {
  const [events, setEvents] = useState<RunEvent[]>([]);
  useEffect(() => {
    setEvents([]);
    if (!runId) return;
    return openRunEvents(runId, {
      baseUrl,
      onEvent: (event) => setEvents((list) => [...list, event]),
    });
  }, [runId, baseUrl]);
  return events;
}

export function useAgentModel(): AgentModel {
  return useSyncExternalStore(subscribeAgentModel, readAgentModel, readAgentModel);
}

/** A local-store entry that re-renders when it is written through the store. */
export function useStoredValue(key: string): string | null {
  return useSyncExternalStore(
    (onChange) => subscribeStore((changed) => changed === key && onChange()),
    () => readStore(key),
    () => readStore(key),
  );
}
