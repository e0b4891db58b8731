import { HOST_URL } from '../api/clients';
import { RunEvent } from './events';

/** How a stream ended by itself: after its `done` event, or cut (an error, or its server closed it). */
export type RunStreamEnd = 'done' | 'cut';

export interface RunStreamOptions {
  baseUrl?: string;
  onEvent: (event: RunEvent) => void;
  /** Not called when the caller closes the stream. */
  onEnd?: (end: RunStreamEnd) => void;
}

/**
 * Reads a run's server-sent events from the local host, without credentials,
 * until a `done` event arrives, the stream fails, or the returned close is
 * called. There is no reconnect.
 */
export function openRunEvents(runId: string, options: RunStreamOptions): () => void {
  const abort = new AbortController();
  const base = (options.baseUrl ?? HOST_URL).replace(/\/+$/, '');
  const url = `${base}/runs/${encodeURIComponent(runId)}/events`;
  let ended = false;
  const end = (how: RunStreamEnd | null) => {
    if (ended) return;
    ended = true;
    abort.abort();
    if (how) options.onEnd?.(how);
  };

  const dispatch = (data: string): boolean => {
    let parsed: unknown;
    try {
      parsed = JSON.parse(data);
    } catch {
      return false;
    }
    const event = RunEvent.safeParse(parsed);
    if (!event.success) return false;
    options.onEvent(event.data);
    return event.data.type === 'done';
  };

  (async (): Promise<RunStreamEnd> => {
    const reply = await fetch(url, { headers: { accept: 'text/event-stream' }, signal: abort.signal });
    if (!reply.ok || !reply.body) return 'cut';
    const reader = reply.body.pipeThrough(new TextDecoderStream()).getReader();
    let buffer = '';
    let data: string[] = [];
    for (;;) {
      const { value, done } = await reader.read();
      if (done || ended) return 'cut';
      buffer += value;
      // A trailing \r may be the first half of \r\n split across chunks.
      const lines = buffer.split(/\r\n|\r(?!$)|\n/);
      buffer = lines.pop() ?? '';
      for (const line of lines) {
        if (line === '') {
          if (data.length > 0 && dispatch(data.join('\n'))) return 'done';
          data = [];
        } else if (line.startsWith('data:')) {
          data.push(line.slice(line.startsWith('data: ') ? 6 : 5));
        }
      }
    }
  })().then(end, () => end('cut'));

  return () => end(null);
}
