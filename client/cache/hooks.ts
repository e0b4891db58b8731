import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useState, useSyncExternalStore } from 'react';
import { useApi } from '../api/context';
import { readAgentModel, subscribeAgentModel } from '../model/agentModel';
import type { AgentModel } from '../model/enums';
import type { RunEvent } from './events';
import { openLiveChannel } from './live';
import { readStore, subscribeStore } from './localStore';
import { openRunEvents, type RunStreamEnd } from './runEvents';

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

export interface RunStream {
  /** The events received so far, in arrival order. */
  events: RunEvent[];
  /** Null while the stream is open (or there is no run); how it ended otherwise. */
  end: RunStreamEnd | null;
}

const NO_STREAM: RunStream = { events: [], end: null };

/**
 * A run's event stream from the session's local host while the calling screen
 * is shown; empty without a run id. A stream cut without `done` says so, so
 * that a run whose host went away does not look as if it were still running.
 */
export function useRunEvents(runId: string | null | undefined): RunStream {
  const { hostUrl } = useApi();
  const [stream, setStream] = useState<RunStream>(NO_STREAM);
  useEffect(() => {
    setStream(NO_STREAM);
    if (!runId) return;
    return openRunEvents(runId, {
      baseUrl: hostUrl,
      onEvent: (event) => setStream((current) => ({ ...current, events: [...current.events, event] })),
      onEnd: (end) => setStream((current) => ({ ...current, end })),
    });
  }, [runId, hostUrl]);
  return stream;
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
