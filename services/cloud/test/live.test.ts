import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import {
  DOMAIN,
  layerOf,
  makeNode,
  makeProject,
  type NodeReply,
  ok,
  saveDraft,
  startTestServer,
  type TestServer,
  userId,
} from './harness';

let t: TestServer;
let lead: string;
let member: string;
let projectId: string;
let product: NodeReply;
let memberId: string;

beforeAll(async () => {
  t = await startTestServer();
  lead = await t.signIn(`lead@${DOMAIN}`);
  member = await t.signIn(`member@${DOMAIN}`);
  ({ projectId, product } = await makeProject(t, lead));
  ok(
    await t.call(lead, 'POST', `/projects/${projectId}/members`, {
      email: `member@${DOMAIN}`,
      roles: ['dev'],
    }),
  );
  memberId = await userId(t, member);
});
afterAll(() => t.close());

interface Listener {
  notices: Record<string, unknown>[];
  next(match: (n: Record<string, unknown>) => boolean): Promise<Record<string, unknown>>;
  close(): void;
}

function channelUrl(token: string, project = projectId) {
  return `${t.url.replace(/^http/, 'ws')}/ws/${project}?token=${encodeURIComponent(token)}`;
}

async function listen(token: string): Promise<Listener> {
  const socket = new WebSocket(channelUrl(token));
  const notices: Record<string, unknown>[] = [];
  const waiters: {
    match: (n: Record<string, unknown>) => boolean;
    resolve: (n: Record<string, unknown>) => void;
  }[] = [];
  socket.on('message', (data) => {
    const notice = JSON.parse(String(data)) as Record<string, unknown>;
    notices.push(notice);
    for (const w of [...waiters]) {
      if (w.match(notice)) {
        waiters.splice(waiters.indexOf(w), 1);
        w.resolve(notice);
      }
    }
  });
  await new Promise<void>((resolve, reject) => {
    socket.once('open', () => resolve());
    socket.once('error', reject);
  });
  return {
    notices,
    next: (match) =>
      new Promise((resolve, reject) => {
        const seen = notices.find(match);
        if (seen) return resolve(seen);
        const timer = setTimeout(
          () => reject(new Error(`no matching notice; got ${JSON.stringify(notices)}`)),
          3000,
        );
        waiters.push({
          match,
          resolve: (n) => {
            clearTimeout(timer);
            resolve(n);
          },
        });
      }),
    close: () => socket.close(),
  };
}

/** The HTTP status a refused channel gets. */
function refusedStatus(url: string, headers: Record<string, string> = {}): Promise<number> {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(url, { headers });
    socket.on('unexpected-response', (_req, res) => {
      resolve(res.statusCode ?? 0);
      socket.terminate();
    });
    socket.on('open', () => reject(new Error('channel opened')));
    socket.on('error', () => {});
  });
}

describe('live channel', () => {
  it('tells every open channel, the actor’s included, of each kind of change', async () => {
    const mine = await listen(lead);
    const theirs = await listen(member);
    const is =
      (entity: string, extra: Record<string, unknown> = {}) =>
      (n: Record<string, unknown>) =>
        n.entity === entity && Object.entries(extra).every(([k, v]) => n[k] === v);
    const both = async (entity: string, extra: Record<string, unknown> = {}) => {
      const [a, b] = await Promise.all([mine.next(is(entity, extra)), theirs.next(is(entity, extra))]);
      expect(a).toEqual(b);
      return a;
    };

    const feature = await makeNode(t, lead, projectId, product.id, 'feature', 'live');
    expect(await both('node', { id: feature.id })).toEqual({ entity: 'node', id: feature.id });

    const layer = layerOf(feature, 'business');
    await saveDraft(t, member, layer, '# live');
    expect(await both('layer', { id: layer })).toEqual({ entity: 'layer', id: layer, nodeId: feature.id });

    ok(
      await t.call(member, 'POST', '/cards', { layerId: layer, cards: [{ title: 'Q', body: '', rank: 0 }] }),
    );
    expect(await both('card', { layerId: layer })).toMatchObject({ entity: 'card', layerId: layer });

    const { draftHash } = ok<{ draftHash: string }>(await t.call(member, 'GET', `/layers/${layer}`));
    const { id: proposalId } = ok<{ id: string }>(
      await t.call(member, 'POST', '/proposals', { layerId: layer, baseHash: draftHash, proposedMd: '# p' }),
    );
    expect(await both('proposal', { id: proposalId })).toEqual({
      entity: 'proposal',
      id: proposalId,
      layerId: layer,
    });

    const { id: threadId } = ok<{ id: string }>(
      await t.call(member, 'POST', '/threads', {
        projectId,
        targetType: 'layer',
        targetId: layer,
        body: 'hi',
      }),
    );
    expect(await both('thread', { id: threadId })).toEqual({ entity: 'thread', id: threadId });

    ok(await t.call(lead, 'PATCH', `/projects/${projectId}/members/${memberId}`, { roles: ['po'] }));
    expect(await both('member', { id: memberId })).toEqual({ entity: 'member', id: memberId });

    const { id: runId } = ok<{ id: string }>(
      await t.call(member, 'POST', '/runs', {
        projectId,
        kind: 'shape_layer',
        layerId: layer,
        harness: 'offline',
      }),
    );
    expect(await both('run', { id: runId })).toMatchObject({ entity: 'run', id: runId });

    const { id: sessionId } = ok<{ id: string }>(
      await t.call(member, 'POST', '/sessions', {
        layerId: layer,
        harness: 'offline',
        harnessSessionId: 's',
      }),
    );
    expect(await both('session', { id: sessionId })).toEqual({
      entity: 'session',
      id: sessionId,
      nodeId: feature.id,
      layerId: layer,
    });

    const manifest = { artefacts: [], entities: [], codePaths: [], queries: [] };
    ok(
      await t.call(member, 'PUT', `/layers/${layer}/pack`, {
        manifest,
        briefing: 'b',
        inputHash: 'h',
        runId,
      }),
    );
    expect(await both('pack', { id: layer })).toEqual({ entity: 'pack', id: layer, layerId: layer });

    mine.close();
    theirs.close();
  });

  it('sends nothing for a refused change', async () => {
    const channel = await listen(member);
    const refused = await t.call(member, 'PATCH', `/nodes/${product.id}`, { status: 'shipped' });
    expect(refused.body.error).toBe('invalid_transition');
    const feature = await makeNode(t, lead, projectId, product.id, 'feature', 'after-refusal');
    await channel.next((n) => n.id === feature.id);
    expect(channel.notices.filter((n) => n.id === product.id)).toEqual([]);
    channel.close();
  });

  it('refuses a bad token, a non-member, an unknown project and a foreign page', async () => {
    const stranger = await t.signIn(`stranger@${DOMAIN}`);
    expect(await refusedStatus(channelUrl('tvx_wrong'))).toBe(401);
    expect(await refusedStatus(channelUrl(stranger))).toBe(403);
    expect(await refusedStatus(channelUrl(lead, 'no-such-project'))).toBe(404);
    expect(await refusedStatus(channelUrl(lead, '%E0%A4%A'))).toBe(404);
    expect(await refusedStatus(channelUrl(lead), { origin: 'https://evil.example' })).toBe(403);
  });

  it('closes the channel of a member who is removed', async () => {
    const extra = await t.signIn(`temp@${DOMAIN}`);
    ok(
      await t.call(lead, 'POST', `/projects/${projectId}/members`, {
        email: `temp@${DOMAIN}`,
        roles: ['dev'],
      }),
    );
    const socket = new WebSocket(channelUrl(extra));
    await new Promise((resolve) => socket.once('open', resolve));
    const closed = new Promise<number>((resolve) => socket.once('close', (code) => resolve(code)));
    ok(await t.call(lead, 'DELETE', `/projects/${projectId}/members/${await userId(t, extra)}`));
    expect(await closed).toBe(4401);
  });
});
