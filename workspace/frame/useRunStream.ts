import { openRunEvents, type RunEvent } from '@tarvix/client/cache';
import { useEffect, useState } from 'react';

export interface RunStream {
  events: RunEvent[];
  /** The stream is over: by its `done` event, or because it failed or was cut. */
  ended: boolean;
}

// Like the shared run-event hook, but also says when the stream is gone, so a
// run whose host went away does not look as if it were still running.
export function useRunStream(runId: string | null): RunStream {
  const [stream, setStream] = useState<RunStream>({ events: [], ended: false });
  useEffect(() => {
    setStream({ events: [], ended: false });
    if (!runId) return;
    return openRunEvents(runId, {
      onEvent: (event) => setStream((current) => ({ ...current, events: [...current.events, event] })),
      onEnd: () => setStream((current) => ({ ...current, ended: true })),
    });
  }, [runId]);
  return stream;
}
