import type { Context } from 'hono';
import { streamSSE } from 'hono/streaming';
import type { StateStore } from '../state/store';
import type { RunEvent } from './events';
import type { RunRegistry } from './registry';

const KEEPALIVE_MS = 15_000;

/** Streams a run's events, one JSON event per message, ending with its `done`. */
export function runEventStream(
  c: Context,
  registry: RunRegistry,
  state: StateStore,
  runId: string,
): Response {
  return streamSSE(c, async (stream) => {
    const queue: RunEvent[] = [];
    let wake: (() => void) | null = null;
    const unsubscribe = registry.follow(runId, (event) => {
      queue.push(event);
      wake?.();
    });
    if (!unsubscribe) {
      // A run that ended before this host restarted is told by its record; others are unknown here.
      const record = state.run(runId);
      const ended = record && record.status !== 'running' ? record : null;
      const done: RunEvent = ended
        ? {
            type: 'done',
            status: ended.status as 'succeeded' | 'failed' | 'cancelled',
            ...(ended.error ? { error: ended.error } : {}),
          }
        : { type: 'done', status: 'unknown' };
      await stream.writeSSE({ data: JSON.stringify(done) });
      return;
    }
    let closed = false;
    stream.onAbort(() => {
      closed = true;
      wake?.();
    });
    try {
      while (!closed) {
        const event = queue.shift();
        if (event) {
          await stream.writeSSE({ data: JSON.stringify(event) });
          if (event.type === 'done') break;
          continue;
        }
        await new Promise<void>((resolve) => {
          wake = resolve;
          const timer = setTimeout(resolve, KEEPALIVE_MS);
          wake = () => {
            clearTimeout(timer);
            resolve();
          };
        });
        wake = null;
        if (queue.length === 0 && !closed) await stream.write(': keep-alive\n\n');
      }
    } finally {
      unsubscribe();
    }
  });
}
