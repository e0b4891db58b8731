// @vitest-environment node
import type { ServerResponse } from 'node:http';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { type Loopback, startLoopback } from '../testing/loopback';
import { type RunEvent, runProgress } from './events';
import { openRunEvents } from './runEvents';

let server: Loopback | undefined;
afterEach(async () => {
  await server?.close();
  server = undefined;
});

/** Streams the given frames, then keeps the connection open and reports when the client leaves. */
async function sseServer(frames: string[], status = 200) {
  const left = vi.fn();
  server = await startLoopback((request, res: ServerResponse) => {
    if (status !== 200) {
      res.writeHead(status).end('{}');
      return;
    }
    res.writeHead(200, { 'content-type': 'text/event-stream' });
    res.on('close', left);
    for (const frame of frames) res.write(frame);
    void request;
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
    await vi.waitFor(() => expect(run.ended).toHaveBeenCalled());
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
    await vi.waitFor(() => expect(run.ended).toHaveBeenCalled());
    expect(run.events).toEqual([{ type: 'done', status: 'unknown' }]);
  });

  it('stays closed after a failing stream, keeping what arrived', async () => {
    const { url } = await sseServer([], 500);
    const run = collect('r', url);
    await vi.waitFor(() => expect(run.ended).toHaveBeenCalled());
    expect(run.events).toEqual([]);
    expect(server?.received).toHaveLength(1);
  });

  it('is closed by its caller while running', async () => {
    const { url, left } = await sseServer([frame({ type: 'status', text: 'Working' })]);
    const run = collect('r', url);
    await vi.waitFor(() => expect(run.events).toHaveLength(1));
    expect(runProgress(run.events)).toMatchObject({ running: true, step: { text: 'Working' } });
    run.close();
    await vi.waitFor(() => expect(left).toHaveBeenCalled());
  });
});
