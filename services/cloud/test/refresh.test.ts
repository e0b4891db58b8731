import * as client from '@tarvix/client/api';
import { type ChangeNotice, noticePrefixes } from '@tarvix/client/cache';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { DOMAIN, ok, startTestServer, type TestServer } from './harness';

// After each write, every query a colleague's screen could show is fetched
// again; whatever changed must be covered by the prefixes that the UI derives
// from the notices it received. Otherwise that screen would go on showing
// old data until something unrelated refreshed it.

let t: TestServer;
let lead: string;
let colleague: string;
let view: client.Client;
let projectId: string;
let productId: string;
const notices: ChangeNotice[] = [];
let socket: WebSocket;

type Snapshot = Map<string, string>;

async function snapshot(): Promise<Snapshot> {
  const shown = new Map<string, unknown>();
  const add = async (key: string[], read: Promise<unknown>) => shown.set(JSON.stringify(key), await read);
  await add(['projects'], client.listProjects(view));
  await add(['project', projectId], client.getProject(view, projectId));
  await add(['inbox', projectId], client.getInbox(view, projectId));
  const nodes = await client.listNodes(view, projectId);
  await add(['nodes', projectId], Promise.resolve(nodes));
  const threads = (targetType: client.ThreadTarget['targetType'], targetId: string) =>
    add(
      ['threads', projectId, targetType, targetId],
      client.listThreads(view, { projectId, targetType, targetId }),
    );
  for (const node of nodes) {
    await add(['node', node.id], client.getNode(view, node.id));
    await threads('node', node.id);
    for (const { id } of node.layers) {
      await add(['layer', id], client.getLayer(view, id));
      await add(['proposals', id], client.listProposals(view, id));
      await add(['runs', projectId, id], client.listRuns(view, projectId, id));
      await add(['sessions', node.id, id], client.listSessions(view, node.id, id));
      await add(['pack', id], client.getPack(view, id));
      await threads('layer', id);
      const cards = await client.listCards(view, id);
      await add(['cards', id], Promise.resolve(cards));
      for (const card of cards) {
        await add(['card', card.id], client.getCard(view, card.id));
        await threads('card', card.id);
      }
    }
  }
  return new Map([...shown].map(([key, value]) => [key, JSON.stringify(value)]));
}

/** Keys whose data changed and that none of the received notices refreshes. */
async function staleAfter(write: () => Promise<unknown>): Promise<string[]> {
  const before = await snapshot();
  notices.length = 0;
  await write();
  // A notice is sent before the reply; give the socket a moment to deliver it.
  await new Promise((resolve) => setTimeout(resolve, 30));
  const after = await snapshot();
  const prefixes = notices.flatMap((n) => noticePrefixes(n, projectId));
  const covered = (key: string[]) => prefixes.some((p) => p.every((part, i) => key[i] === part));
  return [...after]
    .filter(([key, value]) => before.get(key) !== value)
    .map(([key]) => JSON.parse(key) as string[])
    .filter((key) => before.has(JSON.stringify(key)) && !covered(key))
    .map((key) => key.join(' '));
}

const call = async (token: string, method: string, path: string, body?: unknown) =>
  ok<{ id?: string }>(await t.call(token, method, path, body));

beforeAll(async () => {
  t = await startTestServer();
  lead = await t.signIn(`lead@${DOMAIN}`);
  colleague = await t.signIn(`colleague@${DOMAIN}`);
  view = client.createServerClient({ serverUrl: t.url, token: colleague });
  projectId = (await call(lead, 'POST', '/projects', { name: 'Refresh' })).id ?? '';
  await call(lead, 'POST', `/projects/${projectId}/members`, {
    email: `colleague@${DOMAIN}`,
    roles: ['dev'],
  });
  productId = (await client.listNodes(view, projectId))[0]?.id ?? '';
  socket = new WebSocket(`${t.url.replace(/^http/, 'ws')}/ws/${projectId}?token=${colleague}`);
  socket.on('message', (data) => notices.push(JSON.parse(String(data)) as ChangeNotice));
  await new Promise((resolve) => socket.once('open', resolve));
});
afterAll(async () => {
  socket.close();
  await t.close();
});

describe('change notices refresh every screen that shows the change', () => {
  let nodeId = '';
  let layers: string[] = [];
  let cardId = '';
  let colleagueId = '';
  let leadId = '';
  let runId = '';
  const layer = (i: number) => layers[i] ?? '';
  const hash = async (i: number) => (await client.getLayer(view, layer(i))).draftHash;

  const steps: [string, () => Promise<unknown>][] = [
    [
      'a new feature',
      async () => {
        nodeId =
          (
            await call(lead, 'POST', '/nodes', {
              projectId,
              parentId: productId,
              kind: 'feature',
              slug: 'f',
              title: 'F',
            })
          ).id ?? '';
        layers = (await client.getNode(view, nodeId)).layers.map((l) => l.id);
        colleagueId = (await client.getMe(view)).id;
        leadId = ok<{ id: string }>(await t.call(lead, 'GET', '/me')).id;
      },
    ],
    [
      'an owner for the business layer',
      () => call(lead, 'PUT', `/layers/${layer(0)}/owner`, { ownerId: leadId }),
    ],
    [
      'a draft',
      async () => call(lead, 'PUT', `/layers/${layer(0)}/draft`, { draftMd: '# F', baseHash: await hash(0) }),
    ],
    [
      'an upward card',
      async () => {
        await call(lead, 'POST', '/cards', {
          layerId: layer(0),
          originLayerId: layer(1),
          cards: [{ title: 'Q', body: '', rank: 0 }],
        });
        cardId = (await client.listCards(view, layer(0)))[0]?.id ?? '';
      },
    ],
    ['an assignee', () => call(lead, 'PUT', `/cards/${cardId}/assignee`, { assigneeId: colleagueId })],
    ['an answer', () => call(colleague, 'POST', `/cards/${cardId}/answer`, { body: 'A' })],
    ['a new owner', () => call(lead, 'PUT', `/layers/${layer(0)}/owner`, { ownerId: colleagueId })],
    [
      'a proposal',
      async () =>
        call(lead, 'POST', '/proposals', { layerId: layer(0), baseHash: await hash(0), proposedMd: '# G' }),
    ],
    [
      'an accepted proposal',
      async () => {
        const [proposal] = await client.listProposals(view, layer(0));
        await client.acceptProposal(view, proposal?.id ?? '');
      },
    ],
    ['a sign-off', () => call(colleague, 'POST', `/layers/${layer(0)}/sign-off`, { force: true })],
    [
      'a recorded commit',
      () => call(colleague, 'PUT', `/layers/${layer(0)}/commit`, { commit: 'abc1234', branch: 'tarvix/f' }),
    ],
    ['a reopened layer', () => call(colleague, 'POST', `/layers/${layer(0)}/reopen`)],
    [
      'a thread with messages, answered into its card',
      async () => {
        const { id } = await call(lead, 'POST', '/threads', {
          projectId,
          targetType: 'card',
          targetId: cardId,
          body: 'hm',
        });
        await call(lead, 'POST', `/threads/${id}/messages`, { body: 'more' });
        await call(lead, 'POST', `/threads/${id}/answer`, { body: 'B' });
        await call(lead, 'POST', `/threads/${id}/resolve`, { resolved: false });
      },
    ],
    [
      'a run',
      async () => {
        runId =
          (
            await call(lead, 'POST', '/runs', {
              projectId,
              kind: 'apply_answers',
              layerId: layer(0),
              harness: 'x',
            })
          ).id ?? '';
      },
    ],
    ['applied cards', () => call(lead, 'POST', '/cards/applied', { cardIds: [cardId], runId })],
    ['a finished run', () => call(lead, 'PATCH', `/runs/${runId}`, { status: 'succeeded' })],
    [
      'a session',
      () => call(lead, 'POST', '/sessions', { layerId: layer(1), harness: 'x', harnessSessionId: 's' }),
    ],
    [
      'a changed session',
      async () => {
        const [session] = await client.listSessions(view, nodeId, layer(1));
        await call(lead, 'PATCH', `/sessions/${session?.id}`, { autoCompact: true });
      },
    ],
    [
      'a pack, then a draft that makes it stale',
      async () => {
        const manifest = { artefacts: [], entities: [], codePaths: [], queries: [] };
        await call(lead, 'PUT', `/layers/${layer(1)}/pack`, {
          manifest,
          briefing: 'b',
          inputHash: 'h',
          runId,
        });
        await call(lead, 'PUT', `/layers/${layer(1)}/draft`, { draftMd: '# UX', baseHash: await hash(1) });
      },
    ],
    ['a linked branch', () => call(lead, 'PATCH', `/nodes/${nodeId}`, { branch: 'feature/f' })],
    [
      'an impact',
      () => call(lead, 'PUT', `/nodes/${nodeId}/impact`, { impact: { screens: [{ id: 'screen:a' }] } }),
    ],
    ['a renamed colleague', () => call(colleague, 'PATCH', '/me', { name: 'Cole' })],
    [
      'a dismissed card',
      async () => {
        await call(lead, 'POST', '/cards', { layerId: layer(2), cards: [{ title: 'D', body: '', rank: 0 }] });
        const [card] = await client.listCards(view, layer(2));
        await call(lead, 'POST', `/cards/${card?.id}/dismiss`);
      },
    ],
  ];

  it.each(steps)('after %s', async (_name, write) => {
    expect(await staleAfter(write)).toEqual([]);
  });

  it('after an invited member signs in for the first time', async () => {
    await call(lead, 'POST', `/projects/${projectId}/members`, { email: `later@${DOMAIN}`, roles: ['dev'] });
    expect(await staleAfter(() => t.signIn(`later@${DOMAIN}`))).toEqual([]);
  });
});
