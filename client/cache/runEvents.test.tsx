import type { ServerResponse } from 'node:http';
import { renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiProvider } from '../api/context';
import { type Loopback, startLoopback } from '../testing/loopback';
import { type RunEvent, runProgress } from './events';
import { useRunEvents } from './hooks';
import { openRunEvents } from './runEvents';

let server: Loopback | undefined;
afterEach(async () => {
  await server?.close();
  server = undefined;
});

/**
 * Streams the frames for each run id (the path's second segment), then keeps
 * the connection open, or ends it when `cut`; reports when the client leaves.
 */
async function sseServer(
  frames: string[] | Record<string, string[]>,
  options: { status?: number; cut?: boolean } = {},
) {
  const left = vi.fn();
  server = await startLoopback((request, res: ServerResponse) => {
    if (options.status) {
      res.writeHead(options.status).end('{}');
      return;
    }
    res.writeHead(200, { 'content-type': 'text/event-stream' });
    res.on('close', left);
    const runId = decodeURIComponent(request.url.split('/')[2] ?? '');
    for (const frame of Array.isArray(frames) ? frames : (frames[runId] ?? [])) res.write(frame);
    if (options.cut) res.end();
  });
  return { url: server.url, left };
}

function collect(runId: string, baseUrl: string) {
  const events: RunEvent[] = [];
  const ended = vi.fn();
  const close = openRunEvents(runId, { baseUrl, onEvent: (e) => events.push(e), onEnd: ended });
  return { events, ended, close };
}

const frame = (value: unknown) => `data: ${JSON.stringify(value)}\n\n`;

describe('run event stream on loopback', () => {
  it('appends events in order and closes after done', async () => {
    const { url, left } = await sseServer([
      ': comment\n\n',
      frame({ type: 'status', text: 'Reading' }),
      `data: {"type":"text",\ndata: "text":"Hel"}\n\n`,
      frame({ type: 'text', text: 'lo' }),
      'data: not json\n\n',
      frame({ type: 'tool', title: 'Read file' }),
      frame({ type: 'done', status: 'succeeded' }),
      frame({ type: 'text', text: 'after the end' }),
    ]);
    const run = collect('r/1', url);
    await vi.waitFor(() => expect(run.ended).toHaveBeenCalledWith('done'));
    await vi.waitFor(() => expect(left).toHaveBeenCalled());
    expect(server?.received[0]?.url).toBe('/runs/r%2F1/events');
    expect(server?.received[0]?.headers.authorization).toBeUndefined();
    expect(run.events.map((e) => e.type)).toEqual(['status', 'text', 'text', 'tool', 'done']);
    expect(runProgress(run.events)).toMatchObject({
      running: false,
      output: 'Hello',
      done: { status: 'succeeded' },
      step: { type: 'done' },
    });
  });

  it('ends at once on done with status unknown', async () => {
    const { url } = await sseServer([frame({ type: 'done', status: 'unknown' })]);
    const run = collect('gone', url);
    await vi.waitFor(() => expect(run.ended).toHaveBeenCalledWith('done'));
    expect(run.events).toEqual([{ type: 'done', status: 'unknown' }]);
  });

  it.each([
    ['a failing reply', [], { status: 500 }, []],
    [
      'a stream its server ends before done',
      [frame({ type: 'status', text: 'Reading' })],
      { cut: true },
      ['status'],
    ],
  ])('reports %s as cut, keeps what arrived and does not reconnect', async (_, frames, options, types) => {
    const { url } = await sseServer(frames, options);
    const run = collect('r', url);
    await vi.waitFor(() => expect(run.ended).toHaveBeenCalledWith('cut'));
    expect(run.events.map((e) => e.type)).toEqual(types);
    expect(server?.received).toHaveLength(1);
  });

  it('is closed by its caller while running', async () => {
    const { url, left } = await sseServer([frame({ type: 'status', text: 'Working' })]);
    const run = collect('r', url);
    await vi.waitFor(() => expect(run.events).toHaveLength(1));
    expect(runProgress(run.events)).toMatchObject({ running: true, step: { text: 'Working' } });
    run.close();
    await vi.waitFor(() => expect(left).toHaveBeenCalled());
    expect(run.ended).not.toHaveBeenCalled();
  });
});

/** The session, with the local host being this file's stand-in server. */
function Session({ children }: { children: ReactNode }) {
  return (
    <ApiProvider credentials={{ serverUrl: 'http://cloud.invalid', token: 't' }} hostUrl={server?.url}>
      {children}
    </ApiProvider>
  );
}

describe('useRunEvents on loopback', () => {
  it.each([
    ['done', [frame({ type: 'status', text: 'Reading' }), frame({ type: 'done', status: 'failed' })], false],
    ['cut', [frame({ type: 'status', text: 'Reading' })], true],
  ])('reads from the session local host and reports the end as %s', async (end, frames, cut) => {
    await sseServer(frames, { cut });
    const { result } = renderHook(() => useRunEvents('r1'), { wrapper: Session });
    await vi.waitFor(() => expect(result.current.end).toBe(end));
    expect(result.current.events[0]).toEqual({ type: 'status', text: 'Reading' });
    expect(server?.received.map((r) => r.url)).toEqual(['/runs/r1/events']);
  });

  it('opens nothing without a run id, and starts afresh when the id changes or the screen goes', async () => {
    const { left } = await sseServer({
      a: [frame({ type: 'status', text: 'A' })],
      b: [frame({ type: 'text', text: 'B' })],
    });
    const { result, rerender, unmount } = renderHook(({ runId }) => useRunEvents(runId), {
      wrapper: Session,
      initialProps: { runId: null as string | null },
    });
    expect(result.current).toEqual({ events: [], end: null });
    rerender({ runId: 'a' });
    await vi.waitFor(() => expect(result.current.events).toEqual([{ type: 'status', text: 'A' }]));
    rerender({ runId: 'b' });
    await vi.waitFor(() => expect(result.current.events).toEqual([{ type: 'text', text: 'B' }]));
    await vi.waitFor(() => expect(left).toHaveBeenCalledTimes(1));
    expect(result.current.end).toBeNull();
    unmount();
    await vi.waitFor(() => expect(left).toHaveBeenCalledTimes(2));
    expect(server?.received.map((r) => r.url)).toEqual(['/runs/a/events', '/runs/b/events']);
  });
});
