import type { ServerResponse } from 'node:http';
import type { Member, Thread, ThreadMessage } from '@tarvix/client/model';
import { type Loopback, type Received, reply, startLoopback } from '../../client/testing/loopback';

// Stand-ins on real loopback sockets: a cloud server that serves one target's
// threads and the project's members, and a local host that starts agent
// replies and streams their run events as the test says.

export const MEMBERS: Member[] = [
  { id: 'u-ada', name: 'Ada', email: 'ada@x.test', roles: ['po'], isAdmin: true, invited: false },
  { id: 'u-bo', name: 'Bo', email: 'bo@x.test', roles: ['dev'], isAdmin: false, invited: false },
];

export function message(over: Partial<ThreadMessage> & Pick<ThreadMessage, 'id' | 'body'>): ThreadMessage {
  return { authorId: 'u-ada', agentRunId: null, createdAt: '2026-02-03T04:05:06Z', ...over };
}

export function thread(over: Partial<Thread> & Pick<Thread, 'id'>): Thread {
  return { targetType: 'layer', resolvedAt: null, messages: [], ...over };
}

export interface CloudState {
  threads: Thread[];
  /** A refusal for the next matching action, as `[status, body]`. */
  refuse?: { match: RegExp; status: number; body: unknown };
  /** The id the next new thread gets. */
  nextId?: string;
}

const path = (request: Received) => new URL(request.url, 'http://x').pathname;

export async function startCloud(state: CloudState): Promise<Loopback & { actions(): Received[] }> {
  const server = await startLoopback((request, res) => {
    const at = path(request);
    if (request.method === 'GET') {
      if (at === '/threads') return reply(res, 200, state.threads);
      if (at.startsWith('/projects/'))
        return reply(res, 200, { id: 'P1', name: 'Project', members: MEMBERS });
      return reply(res, 404, { error: 'not_found' });
    }
    const refuse = state.refuse;
    if (refuse?.match.test(`${request.method} ${at}`)) {
      state.refuse = undefined;
      return reply(res, refuse.status, refuse.body);
    }
    // The changes land in the state, so the refresh that follows shows them.
    const body = JSON.parse(request.body || '{}') as {
      body?: string;
      targetType?: Thread['targetType'];
      resolved?: boolean;
    };
    const now = '2026-02-03T05:00:00Z';
    if (at === '/threads') {
      const id = state.nextId ?? 'T-new';
      const first = message({ id: `${id}-m1`, body: body.body ?? '' });
      state.threads.push(thread({ id, targetType: body.targetType ?? 'layer', messages: [first] }));
      return reply(res, 201, { id });
    }
    const [, , id, what] = at.split('/');
    const target = state.threads.find((t) => t.id === id);
    if (target && what === 'messages')
      target.messages.push(message({ id: `${id}-m${target.messages.length + 1}`, body: body.body ?? '' }));
    if (target && what === 'resolve') target.resolvedAt = body.resolved ? now : null;
    if (target && what === 'answer') target.resolvedAt = now;
    return reply(res, 200, { ok: true });
  });
  return { ...server, actions: () => server.received.filter((r) => r.method !== 'GET') };
}

export interface HostState {
  /** The id of the run the next ask starts. */
  nextRun: string;
  refuse?: { status: number; body: unknown };
}

export async function startHost(state: HostState) {
  const streams = new Map<string, ServerResponse>();
  const server = await startLoopback((request, res) => {
    const at = path(request);
    const events = /^\/runs\/([^/]+)\/events$/.exec(at);
    if (request.method === 'GET' && events?.[1]) {
      res.writeHead(200, { 'content-type': 'text/event-stream' });
      streams.set(decodeURIComponent(events[1]), res);
      return;
    }
    if (request.method === 'POST' && /^\/threads\/[^/]+\/agent$/.test(at)) {
      return state.refuse
        ? reply(res, state.refuse.status, state.refuse.body)
        : reply(res, 200, { id: state.nextRun });
    }
    return reply(res, 404, { error: 'not_found' });
  });
  return {
    ...server,
    asks: () => server.received.filter((r) => r.method === 'POST'),
    /** Whether the UI follows the run's events. */
    following: (runId: string) => streams.has(runId),
    emit(runId: string, event: unknown) {
      streams.get(runId)?.write(`data: ${JSON.stringify(event)}\n\n`);
    },
  };
}
