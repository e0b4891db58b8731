import { type QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { ApiProvider } from '@tarvix/client/api';
import { createQueryClient } from '@tarvix/client/cache';
import type { Layer, Member, Proposal, PublishReply } from '@tarvix/client/model';
import { type ReactNode, useState } from 'react';
import { type Loopback, type Received, reply, startLoopback } from '../../client/testing/loopback';
import { Toaster, TooltipProvider } from '../ui';

// A cloud server stand-in on a real loopback socket: it serves one layer, its
// proposals and the project's members, and answers actions as the test says.

export interface CloudState {
  me: { id: string };
  layer: Layer;
  members: Member[];
  proposals: Proposal[];
  /** A refusal for the next matching action, as `[status, body]`. */
  refuse?: { match: RegExp; status: number; body: unknown };
}

export const MEMBERS: Member[] = [
  { id: 'u-owner', name: 'Olga', email: 'olga@x.test', roles: ['po'], isAdmin: true, invited: false },
  {
    id: 'u-dev',
    name: 'Dev',
    email: 'dev@x.test',
    roles: ['dev', 'architect'],
    isAdmin: false,
    invited: false,
  },
];

export function layerRecord(over: Partial<Layer> = {}): Layer {
  return {
    id: 'L1',
    kind: 'business',
    state: 'draft',
    ownerId: 'u-owner',
    draftMd: '# Goal\n\nShip it.\n',
    draftHash: 'h1',
    signedOffCommit: null,
    blocks: [],
    ...over,
  };
}

export async function startCloud(state: CloudState): Promise<Loopback & { actions(): Received[] }> {
  const server = await startLoopback((req, res) => {
    const path = new URL(req.url, 'http://x').pathname;
    if (req.method === 'GET') {
      if (path === '/me')
        return reply(res, 200, {
          ...state.me,
          name: 'me',
          isAdmin: false,
          tenant: { name: 't', domain: 'x.test' },
        });
      if (path.startsWith('/projects/'))
        return reply(res, 200, { id: 'P1', name: 'Project', members: state.members });
      if (path === `/layers/${state.layer.id}`) return reply(res, 200, state.layer);
      if (path === '/proposals') return reply(res, 200, state.proposals);
      return reply(res, 404, { error: 'not_found' });
    }
    const refuse = state.refuse;
    if (refuse?.match.test(`${req.method} ${path}`)) {
      state.refuse = undefined;
      return reply(res, refuse.status, refuse.body);
    }
    return reply(res, 200, {});
  });
  return { ...server, actions: () => server.received.filter((r) => r.method !== 'GET') };
}

export interface HostState {
  configured: boolean;
  publish: PublishReply;
  /** Given, the publish call is refused with it. */
  refuse?: { status: number; body: unknown };
}

// A local host stand-in: the project's repository state and the publish call.
export async function startHost(state: HostState): Promise<Loopback & { publishes(): Received[] }> {
  const server = await startLoopback((req, res) => {
    const path = new URL(req.url, 'http://x').pathname;
    if (req.method === 'GET' && /^\/projects\/[^/]+\/repo$/.test(path)) {
      return reply(res, 200, { configured: state.configured, repoPath: state.configured ? '/repo' : null });
    }
    if (req.method === 'POST' && /^\/projects\/[^/]+\/layers\/[^/]+\/publish$/.test(path)) {
      const { refuse } = state;
      return refuse ? reply(res, refuse.status, refuse.body) : reply(res, 200, state.publish);
    }
    return reply(res, 404, { error: 'not_found' });
  });
  return { ...server, publishes: () => server.received.filter((r) => r.method === 'POST') };
}

interface ProvidersProps {
  serverUrl: string;
  /** A local host stand-in; without one, host calls go to the fixed address. */
  hostUrl?: string;
  /** The cache to use, for a test that watches it. */
  queryClient?: QueryClient;
  children: ReactNode;
}

export function Providers({ serverUrl, hostUrl, queryClient, children }: ProvidersProps) {
  const [client] = useState(() => queryClient ?? createQueryClient());
  return (
    <ApiProvider credentials={{ serverUrl, token: 'tvx_test' }} hostUrl={hostUrl}>
      <QueryClientProvider client={client}>
        <TooltipProvider>
          {children}
          <Toaster />
        </TooltipProvider>
      </QueryClientProvider>
    </ApiProvider>
  );
}
