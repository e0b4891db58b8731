// @vitest-environment node
import type { AddressInfo } from 'node:net';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { WebSocket, WebSocketServer } from 'ws';
import { noticePrefixes } from './invalidation';
import { type LiveSocket, liveChannelUrl, openLiveChannel, reconnectDelay } from './live';

const connect = (url: string) => new WebSocket(url) as unknown as LiveSocket;

async function startServer(accept: (n: number) => boolean = () => true) {
  let attempts = 0;
  const server = new WebSocketServer({
    host: '127.0.0.1',
    port: 0,
    verifyClient: (_info, done) => done(accept(++attempts), 401),
  });
  await new Promise<void>((done) => server.once('listening', () => done()));
  const { port } = server.address() as AddressInfo;
  const sockets: WebSocket[] = [];
  const urls: string[] = [];
  server.on('connection', (socket, request) => {
    sockets.push(socket);
    urls.push(request.url ?? '');
  });
  return {
    url: `http://127.0.0.1:${port}`,
    sockets,
    urls,
    close: () =>
      new Promise<void>((done) => {
        for (const client of server.clients) client.terminate();
        server.close(() => done());
      }),
  };
}

let stops: (() => void)[] = [];
afterEach(() => {
  for (const stop of stops) stop();
  stops = [];
});

describe('live channel address and delays', () => {
  it.each([
    ['https://cloud.example/', 'p1', 'a+b/c', 'wss://cloud.example/ws/p1?token=a%2Bb%2Fc'],
    ['http://127.0.0.1:8787', 'p2', 'tvx_x', 'ws://127.0.0.1:8787/ws/p2?token=tvx_x'],
  ])('%s', (serverUrl, projectId, token, url) => {
    expect(liveChannelUrl(serverUrl, projectId, token)).toBe(url);
  });

  it('waits 500 ms doubling up to 30 s', () => {
    expect([0, 1, 2, 3, 4, 5, 6, 7, 20].map(reconnectDelay)).toEqual([
      500, 1000, 2000, 4000, 8000, 16_000, 30_000, 30_000, 30_000,
    ]);
  });
});

describe('invalidation table', () => {
  it.each([
    [
      { entity: 'node', id: 'n' },
      [
        ['nodes', 'P'],
        ['node', 'n'],
        ['impact', 'n'],
        ['map', 'P'],
      ],
    ],
    [
      { entity: 'layer', id: 'l', nodeId: 'n' },
      [
        ['nodes', 'P'],
        ['node', 'n'],
        ['layer', 'l'],
      ],
    ],
    [
      { entity: 'card', id: 'c', layerId: 'l' },
      [
        ['cards', 'l'],
        ['card', 'c'],
        ['inbox', 'P'],
        ['layer', 'l'],
      ],
    ],
    [
      { entity: 'proposal', id: 'x', layerId: 'l' },
      [
        ['proposals', 'l'],
        ['layer', 'l'],
      ],
    ],
    [{ entity: 'thread', id: 't' }, [['threads', 'P']]],
    [{ entity: 'member', id: 'u' }, [['project', 'P'], ['projects']]],
    [{ entity: 'project', id: 'P' }, [['project', 'P'], ['projects']]],
    [{ entity: 'run', id: 'r', layerId: 'l' }, [['runs', 'P']]],
    [{ entity: 'session', id: 's', nodeId: 'n', layerId: 'l' }, [['sessions', 'n']]],
    [{ entity: 'pack', id: 'k', layerId: 'l' }, [['pack', 'l']]],
    [
      { entity: 'card', id: 'c' },
      [
        ['card', 'c'],
        ['inbox', 'P'],
      ],
    ],
    [{ entity: 'planet', id: 'x' }, []],
  ])('%j', (notice, prefixes) => {
    expect(noticePrefixes(notice, 'P')).toEqual(prefixes);
  });
});

describe('live channel on loopback', () => {
  it('refreshes everything on open and by the table on each notice, ignoring what is not JSON', async () => {
    const server = await startServer();
    const invalidate = vi.fn();
    const connected: boolean[] = [];
    const delays: number[] = [];
    stops.push(
      openLiveChannel({
        serverUrl: server.url,
        token: 'tvx_a b',
        projectId: 'P',
        invalidate,
        onConnected: (c) => connected.push(c),
        connect,
        schedule: (_run, ms) => {
          delays.push(ms);
          return () => undefined;
        },
      }),
    );
    await vi.waitFor(() => expect(connected).toEqual([true]));
    expect(server.urls).toEqual(['/ws/P?token=tvx_a%20b']);
    expect(invalidate.mock.calls).toEqual([[]]);
    const socket = server.sockets[0]!;
    socket.send('not json');
    socket.send(JSON.stringify({ entity: 'planet', id: 'x' }));
    socket.send(JSON.stringify({ entity: 'card', id: 'c', layerId: 'l' }));
    socket.send(JSON.stringify({ entity: 'run', id: 'r', layerId: 'l' }));
    await vi.waitFor(() => expect(invalidate).toHaveBeenCalledTimes(6));
    expect(invalidate.mock.calls.slice(1)).toEqual([
      [['cards', 'l']],
      [['card', 'c']],
      [['inbox', 'P']],
      [['layer', 'l']],
      [['runs', 'P']],
    ]);
    socket.close();
    await vi.waitFor(() => expect(connected).toEqual([true, false]));
    expect(delays).toEqual([500]);
    await server.close();
  });

  it('waits 500, 1,000, 2,000, 4,000 ms between failed connects and starts over after an open', async () => {
    const server = await startServer((n) => n === 5 || n === 6);
    const delays: number[] = [];
    const connected: boolean[] = [];
    stops.push(
      openLiveChannel({
        serverUrl: server.url,
        token: 't',
        projectId: 'P',
        invalidate: () => undefined,
        onConnected: (c) => connected.push(c),
        connect,
        schedule: (run, ms) => {
          delays.push(ms);
          const handle = setTimeout(run, 0);
          return () => clearTimeout(handle);
        },
      }),
    );
    await vi.waitFor(() => expect(connected).toContain(true));
    expect(delays).toEqual([500, 1000, 2000, 4000]);
    server.sockets[0]?.close();
    await vi.waitFor(() => expect(connected.filter(Boolean)).toHaveLength(2));
    expect(delays).toEqual([500, 1000, 2000, 4000, 500]);
    await server.close();
  });

  it('stops without reopening', async () => {
    const server = await startServer();
    const schedule = vi.fn(() => () => undefined);
    const connected: boolean[] = [];
    const stop = openLiveChannel({
      serverUrl: server.url,
      token: 't',
      projectId: 'P',
      invalidate: () => undefined,
      onConnected: (c) => connected.push(c),
      connect,
      schedule,
    });
    await vi.waitFor(() => expect(connected).toEqual([true]));
    stop();
    await vi.waitFor(() => expect(server.sockets[0]?.readyState).toBe(WebSocket.CLOSED));
    expect(schedule).not.toHaveBeenCalled();
    await server.close();
  });
});
