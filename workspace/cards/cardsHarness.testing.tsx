import { createQueryClient } from '@tarvix/client/cache';
import type { Card, CardAnswer, Member, Node, Session, Thread } from '@tarvix/client/model';
import { render } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { type Received, reply, startLoopback } from '../../client/testing/loopback';
import { MEMBERS, Providers } from '../layer/pageHarness.testing';
import { CardsTab } from './CardsTab';

// Stand-ins on real loopback sockets: a cloud server that serves one node's
// cards, the project's members and the layer's session, and a local host that
// takes run starts. Both record what they were sent and refuse on request.

export interface Refusal {
  match: RegExp;
  status: number;
  body: unknown;
}

export interface CardsState {
  /** Cards by the layer they are raised on. */
  cards: Record<string, Card[]>;
  answers: Record<string, CardAnswer[]>;
  session: Session | null;
  members: Member[];
  threads: Thread[];
  /** Refuses the next matching call, `METHOD /path`. */
  refuse?: Refusal;
}

export const NODE: Node = {
  id: 'N1',
  projectId: 'P1',
  parentId: null,
  kind: 'feature',
  slug: 'pay',
  title: 'Pay',
  status: 'shaping',
  branch: null,
  layers: [
    { id: 'L-business', kind: 'business', state: 'draft' },
    { id: 'L-ux', kind: 'ux', state: 'draft' },
    { id: 'L-technical', kind: 'technical', state: 'draft' },
  ],
};

export function cardRecord(id: string, over: Partial<Card> = {}): Card {
  return {
    id,
    title: `Question ${id}`,
    body: '',
    status: 'open',
    rank: 0,
    originLayerId: null,
    assigneeId: null,
    suggestedAssigneeRole: null,
    ...over,
  };
}

export function warmSession(status: Session['status'] = 'live'): Session {
  return { id: 'S1', status, expiresAt: '2099-01-01T00:00:00Z', ttlMs: 3_600_000, autoCompact: false };
}

function refusal(state: { refuse?: Refusal }, req: Received, path: string): Refusal | undefined {
  const refuse = state.refuse;
  if (!refuse?.match.test(`${req.method} ${path}`)) return undefined;
  state.refuse = undefined;
  return refuse;
}

async function startCloud(state: CardsState) {
  const server = await startLoopback((req, res) => {
    const url = new URL(req.url, 'http://x');
    const path = url.pathname;
    const refuse = refusal(state, req, path);
    if (refuse) return reply(res, refuse.status, refuse.body);
    if (req.method !== 'GET') return reply(res, 200, { ok: true });
    if (path === '/me') {
      return reply(res, 200, {
        id: 'u-owner',
        name: 'Olga',
        isAdmin: false,
        tenant: { name: 't', domain: 'x.test' },
      });
    }
    if (path.startsWith('/projects/'))
      return reply(res, 200, { id: 'P1', name: 'Project', members: state.members });
    if (path === '/cards') return reply(res, 200, state.cards[url.searchParams.get('layerId') ?? ''] ?? []);
    const card = /^\/cards\/([^/]+)$/.exec(path)?.[1];
    if (card) {
      const found = Object.values(state.cards)
        .flat()
        .find((c) => c.id === card);
      return found ? reply(res, 200, { ...found, answers: state.answers[card] ?? [] }) : reply(res, 404, {});
    }
    if (path === '/sessions') return reply(res, 200, state.session ? [state.session] : []);
    if (path === '/threads') return reply(res, 200, state.threads);
    return reply(res, 404, { error: 'not_found' });
  });
  return { ...server, actions: () => server.received.filter((r) => r.method !== 'GET') };
}

async function startHost(state: { refuse?: Refusal }) {
  const server = await startLoopback((req, res) => {
    const path = new URL(req.url, 'http://x').pathname;
    const refuse = refusal(state, req, path);
    if (refuse) return reply(res, refuse.status, refuse.body);
    return reply(res, 200, { ok: true });
  });
  return { ...server, runs: () => server.received.filter((r) => r.method === 'POST' && r.url === '/runs') };
}

export interface ShowOptions {
  cards?: Record<string, Card[]>;
  answers?: Record<string, CardAnswer[]>;
  session?: Session | null;
  threads?: Thread[];
  layerId?: string;
  cardId?: string;
}

const LAYER_KINDS = { 'L-business': 'business', 'L-ux': 'ux', 'L-technical': 'technical' } as const;

/** Shows the Cards tab of one layer of NODE against fresh stand-ins. */
export async function showCards(options: ShowOptions = {}) {
  const state: CardsState = {
    cards: options.cards ?? {},
    answers: options.answers ?? {},
    session: options.session ?? null,
    members: MEMBERS,
    threads: options.threads ?? [],
  };
  const hostState: { refuse?: Refusal } = {};
  const cloud = await startCloud(state);
  const host = await startHost(hostState);
  const layerId = (options.layerId ?? 'L-ux') as keyof typeof LAYER_KINDS;
  const user = userEvent.setup();
  const queryClient = createQueryClient();
  const view = render(
    <Providers serverUrl={cloud.url} hostUrl={host.url} queryClient={queryClient}>
      <CardsTab
        projectId="P1"
        node={NODE}
        layer={{ id: layerId, kind: LAYER_KINDS[layerId] }}
        cardId={options.cardId}
      />
    </Providers>,
  );
  const close = async () => {
    await Promise.all([cloud.close(), host.close()]);
  };
  return { state, hostState, cloud, host, user, view, queryClient, close };
}

export type Shown = Awaited<ReturnType<typeof showCards>>;
