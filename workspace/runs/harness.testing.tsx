import type { ServerResponse } from 'node:http';
import type { Card, Layer, Node, Pack, Run, Session } from '@tarvix/client/model';
import { type Loopback, type Received, reply, startLoopback } from '../../client/testing/loopback';
import { MEMBERS } from '../layer/pageHarness.testing';

export { Providers } from '../layer/pageHarness.testing';

// Stand-ins for the two services on real loopback sockets: the cloud server
// serves a layer's runs, session, pack and cards; the local host takes run
// starts and session calls and streams run events as the test feeds them.

export interface CloudState {
  runs: Run[];
  sessions: Session[];
  pack: Pack | null;
  cards: Pick<Card, 'id' | 'status'>[];
}

export async function startCloud(state: CloudState): Promise<Loopback & { changes(): Received[] }> {
  const server = await startLoopback((req, res) => {
    const path = new URL(req.url, 'http://x').pathname;
    if (req.method !== 'GET') return reply(res, 200, {});
    if (path === '/runs') return reply(res, 200, state.runs);
    if (path === '/sessions') return reply(res, 200, state.sessions);
    if (path.endsWith('/pack')) return reply(res, 200, state.pack);
    if (path === '/cards') return reply(res, 200, state.cards.map(card));
    if (path.startsWith('/projects/')) return reply(res, 200, { id: 'P1', name: 'P', members: MEMBERS });
    return reply(res, 404, { error: 'not_found' });
  });
  return { ...server, changes: () => server.received.filter((r) => r.method !== 'GET') };
}

const card = (c: Pick<Card, 'id' | 'status'>): Card => ({
  title: `Card ${c.id}`,
  body: '',
  rank: 0,
  originLayerId: null,
  assigneeId: null,
  suggestedAssigneeRole: null,
  ...c,
});

export interface HostState {
  configured: boolean;
  /** A refusal for the next POST, as status and body. */
  refuse?: { status: number; body: unknown };
  autoApplyRunId?: string;
  /** Given, POST replies wait until it settles. */
  hold?: Promise<void>;
}

export interface HostStandIn extends Loopback {
  posts(): Received[];
  /** Sends one run event to every open stream of the run. */
  emit(runId: string, event: unknown): void;
  /** Event streams opened so far, by run id. */
  opened(runId: string): number;
  /** Ends every open stream of the run without a `done` event. */
  cut(runId: string): void;
}

export async function startHost(state: HostState): Promise<HostStandIn> {
  const streams = new Map<string, ServerResponse[]>();
  const server = await startLoopback((req, res) => {
    const path = new URL(req.url, 'http://x').pathname;
    const events = /^\/runs\/([^/]+)\/events$/.exec(path);
    if (req.method === 'GET' && events?.[1]) {
      const runId = decodeURIComponent(events[1]);
      res.writeHead(200, { 'content-type': 'text/event-stream', 'access-control-allow-origin': '*' });
      res.write(': open\n\n');
      streams.set(runId, [...(streams.get(runId) ?? []), res]);
      return;
    }
    if (req.method === 'GET' && /^\/projects\/[^/]+\/repo$/.test(path)) {
      return reply(res, 200, { configured: state.configured, repoPath: state.configured ? '/repo' : null });
    }
    if (req.method !== 'POST') return reply(res, 404, { error: 'not_found' });
    if (state.hold) {
      void state.hold.then(() => answerPost(path, res));
      return;
    }
    answerPost(path, res);
  });
  const answerPost = (path: string, res: ServerResponse) => {
    const refuse = state.refuse;
    if (refuse) {
      state.refuse = undefined;
      return reply(res, refuse.status, refuse.body);
    }
    if (path === '/sessions/open')
      return reply(res, 200, { id: 'S-new', autoApplyRunId: state.autoApplyRunId ?? null });
    return reply(res, 200, { ok: true });
  };
  return {
    ...server,
    posts: () => server.received.filter((r) => r.method === 'POST'),
    emit: (runId, event) => {
      for (const res of streams.get(runId) ?? []) {
        if (!res.writableEnded) res.write(`data: ${JSON.stringify(event)}\n\n`);
      }
    },
    opened: (runId) => streams.get(runId)?.length ?? 0,
    cut: (runId) => {
      for (const res of streams.get(runId) ?? []) res.end();
    },
  };
}

export function nodeRecord(over: Partial<Node> = {}): Node {
  return {
    id: 'N1',
    projectId: 'P1',
    parentId: 'N0',
    kind: 'feature',
    slug: 'payment-links',
    title: 'Payment links',
    status: 'shaping',
    branch: null,
    layers: [{ id: 'L1', kind: 'technical', state: 'draft' }],
    ...over,
  };
}

export function layerRecord(over: Partial<Layer> = {}): Layer {
  return {
    id: 'L1',
    kind: 'technical',
    state: 'draft',
    ownerId: 'u-owner',
    draftMd: '# Plan\n',
    draftHash: 'h1',
    signedOffCommit: null,
    blocks: [],
    ...over,
  };
}

export function runRecord(over: Partial<Run> = {}): Run {
  return {
    id: 'R1',
    kind: 'shape_layer',
    status: 'succeeded',
    actorId: 'u-owner',
    startedAt: '2026-05-01T10:00:00.000Z',
    endedAt: '2026-05-01T10:00:42.000Z',
    usage: null,
    error: null,
    ...over,
  };
}

export function sessionRecord(over: Partial<Session> = {}): Session {
  return {
    id: 'S1',
    status: 'live',
    expiresAt: new Date(Date.now() + 45 * 60_000).toISOString(),
    ttlMs: 3_600_000,
    autoCompact: false,
    ...over,
  };
}
