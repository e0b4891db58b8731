import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  ADMIN_TOKEN,
  DOMAIN,
  getLayer,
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
let owner: string;
let other: string;
let projectId: string;
let ownerId: string;
let otherId: string;

beforeAll(async () => {
  t = await startTestServer();
  owner = await t.signIn(`owner@${DOMAIN}`);
  other = await t.signIn(`other@${DOMAIN}`);
  ({ projectId } = await makeProject(t, owner));
  ok(
    await t.call(owner, 'POST', `/projects/${projectId}/members`, {
      email: `other@${DOMAIN}`,
      roles: ['dev'],
    }),
  );
  ownerId = await userId(t, owner);
  otherId = await userId(t, other);
});
afterAll(() => t.close());

let seq = 0;
async function feature(): Promise<NodeReply> {
  const [product] = ok<NodeReply[]>(await t.call(owner, 'GET', `/nodes?projectId=${projectId}`));
  return makeNode(t, owner, projectId, product?.id ?? '', 'feature', `f-${++seq}`);
}

async function signOff(token: string, layerId: string, force = false) {
  return t.call(token, 'POST', `/layers/${layerId}/sign-off`, { force });
}

/** Signs off the layers above `kind` so that only the blockers under test stand. */
async function signOffAbove(node: NodeReply, kind: 'ux' | 'technical') {
  for (const upper of ['business', 'ux'] as const) {
    if (upper === kind) break;
    await saveDraft(t, owner, layerOf(node, upper), `# ${upper}`);
    ok(await signOff(owner, layerOf(node, upper)));
  }
}

describe('sign-off blockers', () => {
  it('names each blocker for the asking user, and refuses with the same list', async () => {
    const node = await feature();
    const ux = layerOf(node, 'ux');
    ok(await t.call(owner, 'PUT', `/layers/${ux}/owner`, { ownerId }));
    expect((await getLayer(t, owner, ux)).blocks).toEqual(['empty_draft', 'upper_layer_not_signed_off']);
    expect((await getLayer(t, other, ux)).blocks).toEqual([
      'not_owner',
      'empty_draft',
      'upper_layer_not_signed_off',
    ]);
    const refused = await signOff(other, ux, true);
    expect(refused.status).toBe(409);
    expect(refused.body).toEqual({
      error: 'sign_off_blocked',
      blocks: ['not_owner', 'empty_draft', 'upper_layer_not_signed_off'],
    });
  });

  it('blocks on pending proposals until they are decided', async () => {
    const node = await feature();
    const business = layerOf(node, 'business');
    await saveDraft(t, owner, business, '# v1');
    const { draftHash } = await getLayer(t, owner, business);
    ok(
      await t.call(other, 'POST', '/proposals', {
        layerId: business,
        baseHash: draftHash,
        proposedMd: '# v2',
      }),
    );
    expect((await getLayer(t, owner, business)).blocks).toEqual(['pending_proposals']);
    expect((await signOff(owner, business, true)).body.blocks).toEqual(['pending_proposals']);
    const [proposal] = ok<{ id: string }[]>(
      await t.call(owner, 'GET', `/proposals?layerId=${business}&status=pending`),
    );
    ok(await t.call(owner, 'POST', `/proposals/${proposal?.id}/reject`));
    ok(await signOff(owner, business));
    expect((await getLayer(t, owner, business)).blocks).toEqual(['already_signed_off']);
    expect((await signOff(owner, business)).body.blocks).toEqual(['already_signed_off']);
  });

  it('lets force override open upward cards, and nothing else', async () => {
    const node = await feature();
    const ux = layerOf(node, 'ux');
    const technical = layerOf(node, 'technical');
    await signOffAbove(node, 'ux');
    await saveDraft(t, owner, ux, '# flows');
    ok(
      await t.call(other, 'POST', '/cards', {
        layerId: ux,
        originLayerId: technical,
        cards: [{ title: 'Which states?', body: '', rank: 0 }],
      }),
    );
    expect((await getLayer(t, owner, ux)).blocks).toEqual(['open_upward_cards']);
    expect((await signOff(owner, ux)).body).toEqual({
      error: 'sign_off_blocked',
      blocks: ['open_upward_cards'],
    });
    ok(await signOff(owner, ux, true));
    expect((await getLayer(t, owner, ux)).state).toBe('signed_off');
  });

  it('reopens a layer into draft and sends signed-off layers below to revisit', async () => {
    const node = await feature();
    await signOffAbove(node, 'technical');
    const business = layerOf(node, 'business');
    ok(await t.call(owner, 'POST', `/layers/${business}/reopen`));
    expect((await getLayer(t, owner, business)).state).toBe('draft');
    expect((await getLayer(t, owner, layerOf(node, 'ux'))).state).toBe('needs_revisit');
    expect((await t.call(owner, 'POST', `/layers/${business}/reopen`)).body.error).toBe(
      'layer_not_signed_off',
    );
  });
});

describe('drafts', () => {
  it('lets one of two saves from the same base win; the other is stale', async () => {
    const layer = layerOf(await feature(), 'business');
    const { draftHash } = await getLayer(t, owner, layer);
    const replies = await Promise.all(
      ['# mine', '# theirs'].map((draftMd) =>
        t.call(owner, 'PUT', `/layers/${layer}/draft`, { draftMd, baseHash: draftHash }),
      ),
    );
    expect(replies.map((r) => r.status).sort()).toEqual([200, 409]);
    expect(replies.find((r) => r.status === 409)?.body.error).toBe('stale_draft');
    const winner = replies.findIndex((r) => r.status === 200);
    expect((await getLayer(t, owner, layer)).draftMd).toBe(winner === 0 ? '# mine' : '# theirs');
  });

  it('refuses an edit made from an earlier version even when the text has come back to it', async () => {
    const layer = layerOf(await feature(), 'business');
    const start = await getLayer(t, owner, layer);
    await saveDraft(t, owner, layer, 'changed');
    await saveDraft(t, owner, layer, '');
    const late = await t.call(owner, 'PUT', `/layers/${layer}/draft`, {
      draftMd: 'late',
      baseHash: start.draftHash,
    });
    expect(late.body.error).toBe('stale_draft');
  });

  it('keeps owned and signed-off layers from other writers', async () => {
    const layer = layerOf(await feature(), 'business');
    ok(await t.call(owner, 'PUT', `/layers/${layer}/owner`, { ownerId }));
    const { draftHash } = await getLayer(t, other, layer);
    const foreign = await t.call(other, 'PUT', `/layers/${layer}/draft`, {
      draftMd: 'x',
      baseHash: draftHash,
    });
    expect([foreign.status, foreign.body.error]).toEqual([403, 'not_owner']);
    expect((await t.call(other, 'PUT', `/layers/${layer}/owner`, { ownerId: otherId })).body.error).toBe(
      'not_owner',
    );
    await saveDraft(t, owner, layer, '# done');
    ok(await signOff(owner, layer));
    const locked = await getLayer(t, owner, layer);
    const edit = await t.call(owner, 'PUT', `/layers/${layer}/draft`, {
      draftMd: 'y',
      baseHash: locked.draftHash,
    });
    expect(edit.body.error).toBe('layer_signed_off');
  });

  it('records the commit of a signed-off layer only', async () => {
    const layer = layerOf(await feature(), 'business');
    const commit = { commit: 'abc1234def', branch: 'tarvix/sign-off/f' };
    expect((await t.call(owner, 'PUT', `/layers/${layer}/commit`, commit)).body.error).toBe(
      'layer_not_signed_off',
    );
    await saveDraft(t, owner, layer, '# ok');
    ok(await signOff(owner, layer));
    ok(await t.call(owner, 'PUT', `/layers/${layer}/commit`, commit));
    expect((await getLayer(t, owner, layer)).signedOffCommit).toBe('abc1234def');
    const bad = await t.call(owner, 'PUT', `/layers/${layer}/commit`, { commit: 'xyz', branch: '-rf ..' });
    expect(bad.status).toBe(400);
  });
});

describe('proposals', () => {
  it('accepts a current proposal as it stands, and an outdated one only edited', async () => {
    const layer = layerOf(await feature(), 'business');
    const base = (await getLayer(t, owner, layer)).draftHash;
    for (const proposedMd of ['# one', '# two']) {
      ok(await t.call(other, 'POST', '/proposals', { layerId: layer, baseHash: base, proposedMd }));
    }
    const [first, second] = ok<{ id: string; runId: string | null; rationale: string | null }[]>(
      await t.call(owner, 'GET', `/proposals?layerId=${layer}&status=pending`),
    );
    expect(first).toMatchObject({ runId: null, rationale: null });
    ok(await t.call(owner, 'PUT', `/layers/${layer}/owner`, { ownerId }));
    expect((await t.call(other, 'POST', `/proposals/${first?.id}/accept`, {})).body.error).toBe('not_owner');
    ok(await t.call(owner, 'POST', `/proposals/${first?.id}/accept`, {}));
    expect((await getLayer(t, owner, layer)).draftMd).toBe('# one');
    expect((await t.call(owner, 'POST', `/proposals/${second?.id}/accept`, {})).body.error).toBe(
      'proposal_superseded',
    );
    ok(await t.call(owner, 'POST', `/proposals/${second?.id}/accept`, { editedMd: '# one and two' }));
    expect((await getLayer(t, owner, layer)).draftMd).toBe('# one and two');
    expect(ok<unknown[]>(await t.call(owner, 'GET', `/proposals?layerId=${layer}&status=pending`))).toEqual(
      [],
    );
  });
});

describe('cards', () => {
  it('takes 1 to 20 cards and refuses an upward origin that is not a lower layer', async () => {
    const node = await feature();
    const [business, ux] = [layerOf(node, 'business'), layerOf(node, 'ux')];
    const card = (i: number) => ({ title: `Q${i}`, body: '', rank: i });
    const many = await t.call(owner, 'POST', '/cards', {
      layerId: ux,
      cards: Array.from({ length: 21 }, (_, i) => card(i)),
    });
    expect([many.status, many.body.error]).toEqual([400, 'invalid_request']);
    ok(
      await t.call(owner, 'POST', '/cards', {
        layerId: ux,
        cards: Array.from({ length: 20 }, (_, i) => card(i)),
      }),
    );
    const downward = await t.call(owner, 'POST', '/cards', {
      layerId: ux,
      originLayerId: business,
      cards: [card(0)],
    });
    expect([downward.status, downward.body.error]).toEqual([400, 'invalid_upward_origin']);
    const other = layerOf(await feature(), 'technical');
    const foreign = await t.call(owner, 'POST', '/cards', {
      layerId: business,
      originLayerId: other,
      cards: [card(0)],
    });
    expect(foreign.body.error).toBe('invalid_upward_origin');
  });

  it('answers, assigns, applies and dismisses, and closes applied or dismissed cards', async () => {
    const node = await feature();
    const layer = layerOf(node, 'business');
    ok(await t.call(owner, 'PUT', `/layers/${layer}/owner`, { ownerId }));
    ok(
      await t.call(owner, 'POST', '/cards', {
        layerId: layer,
        cards: [
          { title: 'A', body: 'why', rank: 0 },
          { title: 'B', body: '', rank: 1 },
        ],
      }),
    );
    const [a, b] = ok<{ id: string }[]>(await t.call(owner, 'GET', `/cards?layerId=${layer}`));
    ok(await t.call(owner, 'PUT', `/cards/${a?.id}/assignee`, { assigneeId: otherId }));
    let inbox = ok<{ assigned: { id: string }[] }>(
      await t.call(other, 'GET', `/cards/inbox?projectId=${projectId}`),
    );
    expect(inbox.assigned.map((i) => i.id)).toContain(a?.id);
    ok(await t.call(other, 'POST', `/cards/${a?.id}/answer`, { body: 'Because.' }));
    const pending = ok<{ pendingApply: { id: string; nodeId: string; layerKind: string }[] }>(
      await t.call(owner, 'GET', `/cards/inbox?projectId=${projectId}`),
    );
    expect(pending.pendingApply).toContainEqual(
      expect.objectContaining({ id: a?.id, nodeId: node.id, layerKind: 'business' }),
    );
    const { id: runId } = ok<{ id: string }>(
      await t.call(owner, 'POST', '/runs', {
        projectId,
        kind: 'apply_answers',
        layerId: layer,
        harness: 'offline',
      }),
    );
    ok(await t.call(owner, 'POST', '/cards/applied', { cardIds: [a?.id], runId }));
    const applied = ok<{ status: string; answers: { appliedInRunId: string | null }[] }>(
      await t.call(owner, 'GET', `/cards/${a?.id}`),
    );
    expect(applied).toMatchObject({ status: 'applied', answers: [{ appliedInRunId: runId }] });
    expect((await t.call(other, 'POST', `/cards/${a?.id}/answer`, { body: 'more' })).body.error).toBe(
      'card_closed',
    );
    ok(await t.call(other, 'POST', `/cards/${b?.id}/dismiss`));
    expect((await t.call(other, 'POST', `/cards/${b?.id}/dismiss`)).body.error).toBe('card_closed');
    inbox = ok(await t.call(other, 'GET', `/cards/inbox?projectId=${projectId}`));
    expect(inbox.assigned.map((i) => i.id)).not.toContain(a?.id);
  });
});

describe('threads', () => {
  it('answers the card of a card thread and resolves it in one change; resolve and reopen', async () => {
    const layer = layerOf(await feature(), 'business');
    ok(await t.call(owner, 'POST', '/cards', { layerId: layer, cards: [{ title: 'Q', body: '', rank: 0 }] }));
    const [card] = ok<{ id: string }[]>(await t.call(owner, 'GET', `/cards?layerId=${layer}`));
    const { id } = ok<{ id: string }>(
      await t.call(other, 'POST', '/threads', {
        projectId,
        targetType: 'card',
        targetId: card?.id,
        body: 'Hmm',
      }),
    );
    ok(await t.call(owner, 'POST', `/threads/${id}/messages`, { body: 'Yes, @agent' }));
    ok(await t.call(owner, 'POST', `/threads/${id}/answer`, { body: 'Decided: yes' }));
    const [thread] = ok<{ resolvedAt: string | null; messages: { body: string }[] }[]>(
      await t.call(owner, 'GET', `/threads?projectId=${projectId}&targetType=card&targetId=${card?.id}`),
    );
    expect(thread?.resolvedAt).not.toBeNull();
    expect(thread?.messages.map((m) => m.body)).toEqual(['Hmm', 'Yes, @agent']);
    expect(
      ok<{ status: string; answers: { body: string }[] }>(await t.call(owner, 'GET', `/cards/${card?.id}`)),
    ).toMatchObject({
      status: 'answered',
      answers: [{ body: 'Decided: yes' }],
    });
    ok(await t.call(owner, 'POST', `/threads/${id}/resolve`, { resolved: false }));
    expect(
      ok<{ resolvedAt: string | null }>(await t.call(owner, 'GET', `/threads/${id}`)).resolvedAt,
    ).toBeNull();
  });

  it('refuses a target outside the project and an answer on a thread without a card', async () => {
    const layer = layerOf(await feature(), 'ux');
    const stray = await t.call(owner, 'POST', '/threads', {
      projectId,
      targetType: 'node',
      targetId: 'nope',
      body: 'x',
    });
    expect([stray.status, stray.body.error]).toEqual([404, 'not_found']);
    const { id } = ok<{ id: string }>(
      await t.call(owner, 'POST', '/threads', { projectId, targetType: 'layer', targetId: layer, body: 'x' }),
    );
    expect((await t.call(owner, 'POST', `/threads/${id}/answer`, { body: 'y' })).body.error).toBe(
      'thread_not_on_card',
    );
  });
});

describe('runs, sessions and packs', () => {
  it('keeps what the local host reports', async () => {
    const node = await feature();
    const layer = layerOf(node, 'technical');
    const { id: sessionId } = ok<{ id: string }>(
      await t.call(owner, 'POST', '/sessions', {
        layerId: layer,
        harness: 'offline',
        harnessSessionId: 'h1',
      }),
    );
    const { id: runId } = ok<{ id: string }>(
      await t.call(owner, 'POST', '/runs', {
        projectId,
        kind: 'build_pack',
        layerId: layer,
        sessionId,
        harness: 'offline',
      }),
    );
    const usage = { input: 1200, output: 300, cacheRead: 6000, cacheWrite: 800 };
    ok(await t.call(owner, 'PATCH', `/runs/${runId}`, { status: 'succeeded', usage }));
    const [run] = ok<Record<string, unknown>[]>(
      await t.call(owner, 'GET', `/runs?projectId=${projectId}&layerId=${layer}`),
    );
    expect(run).toMatchObject({ id: runId, status: 'succeeded', actorId: ownerId, usage, error: null });
    expect(run?.endedAt).toEqual(expect.any(String));
    // A late end from a host that restarted does not undo the first.
    ok(await t.call(owner, 'PATCH', `/runs/${runId}`, { status: 'failed', error: 'stopped' }));
    const [kept] = ok<Record<string, unknown>[]>(
      await t.call(owner, 'GET', `/runs?projectId=${projectId}&layerId=${layer}`),
    );
    expect(kept).toMatchObject({ status: 'succeeded', error: null, endedAt: run?.endedAt });

    expect(ok(await t.call(owner, 'GET', `/layers/${layer}/pack`))).toBeNull();
    const manifest = { artefacts: ['a.md'], entities: [], codePaths: [], queries: [] };
    ok(
      await t.call(owner, 'PUT', `/layers/${layer}/pack`, {
        manifest,
        briefing: 'brief',
        inputHash: 'h',
        runId,
      }),
    );
    expect(ok(await t.call(owner, 'GET', `/layers/${layer}/pack`))).toMatchObject({
      stale: false,
      briefing: 'brief',
    });
    await saveDraft(t, owner, layer, 'changed');
    expect(ok(await t.call(owner, 'GET', `/layers/${layer}/pack`))).toMatchObject({ stale: true });

    ok(await t.call(owner, 'PATCH', `/sessions/${sessionId}`, { ttlMs: 1_800_000, autoCompact: true }));
    const { id: second } = ok<{ id: string }>(
      await t.call(owner, 'POST', '/sessions', {
        layerId: layer,
        harness: 'offline',
        harnessSessionId: 'h2',
      }),
    );
    const sessions = ok<{ id: string; status: string; ttlMs: number; autoCompact: boolean }[]>(
      await t.call(owner, 'GET', `/sessions?nodeId=${node.id}&layerId=${layer}`),
    );
    expect(sessions.map((s) => [s.id, s.status])).toEqual([
      [second, 'live'],
      [sessionId, 'closed'],
    ]);
    expect(sessions[1]).toMatchObject({ ttlMs: 1_800_000, autoCompact: true });
  });

  it('reads a warm session whose time ran out as expired', async () => {
    const node = await feature();
    const layer = layerOf(node, 'business');
    const { id } = ok<{ id: string }>(
      await t.call(owner, 'POST', '/sessions', {
        layerId: layer,
        harness: 'offline',
        harnessSessionId: 'h',
        ttlMs: 1,
      }),
    );
    await new Promise((r) => setTimeout(r, 5));
    const [session] = ok<{ id: string; status: string }[]>(
      await t.call(owner, 'GET', `/sessions?layerId=${layer}`),
    );
    expect(session).toMatchObject({ id, status: 'expired' });
  });
});

describe('nodes', () => {
  it('enforces slugs, placement, one-step status moves and feature-only impact', async () => {
    const { projectId: projectOfNodes, product } = await makeProject(t, owner, 'Nodes');
    const pid = product.id;
    const epic = await makeNode(t, owner, projectOfNodes, pid, 'epic', 'payments');
    const post = (body: Record<string, unknown>) =>
      t.call(owner, 'POST', '/nodes', { projectId: projectOfNodes, title: 'T', ...body });
    expect((await post({ parentId: pid, kind: 'feature', slug: 'payments' })).body.error).toBe('slug_taken');
    expect((await post({ parentId: epic.id, kind: 'epic', slug: 'sub' })).body.error).toBe('invalid_parent');
    expect((await post({ parentId: null, kind: 'feature', slug: 'root' })).body.error).toBe('invalid_parent');
    expect((await post({ parentId: pid, kind: 'feature', slug: 'Bad--slug' })).status).toBe(400);
    const f = await makeNode(t, owner, projectOfNodes, epic.id, 'feature', 'links');
    const patch = (id: string, body: unknown) => t.call(owner, 'PATCH', `/nodes/${id}`, body);
    expect((await patch(f.id, { status: 'building' })).body.error).toBe('invalid_transition');
    expect((await patch(f.id, { status: 'ready' })).body.error).toBe('layers_not_signed_off');
    for (const l of f.layers) {
      await saveDraft(t, owner, l.id, `# ${l.kind}`);
      ok(await t.call(owner, 'POST', `/layers/${l.id}/sign-off`, { force: false }));
    }
    ok(await patch(f.id, { status: 'ready' }));
    expect((await patch(f.id, { status: 'building' })).body.error).toBe('no_branch');
    ok(await patch(f.id, { branch: 'feat/links', status: 'building' }));
    expect((await patch(f.id, { status: 'ready' })).body.error).toBe('invalid_transition');
    const impact = { impact: { capabilities: [{ id: 'capability:pay', change: 'adds', extra: 1 }] } };
    expect((await t.call(owner, 'PUT', `/nodes/${epic.id}/impact`, impact)).body.error).toBe(
      'impact_on_features_only',
    );
    ok(await t.call(owner, 'PUT', `/nodes/${f.id}/impact`, impact));
    const { impact: stored, ...detail } = ok<{ impact: unknown }>(
      await t.call(owner, 'GET', `/nodes/${f.id}`),
    );
    const listing = ok<{ id: string }[]>(await t.call(owner, 'GET', `/nodes?projectId=${projectOfNodes}`));
    expect(listing.map((n) => n.id)).toEqual([pid, epic.id, f.id]);
    expect(listing[2]).toEqual({ ...detail, branch: 'feat/links', status: 'building' });
    expect(stored).toEqual({
      capabilities: [{ id: 'capability:pay', change: 'adds', extra: 1 }],
      screens: [],
      entities: [],
      features: [],
    });
  });
});

describe('admin token', () => {
  it('is an organisation admin outside the project', async () => {
    expect((await t.call(ADMIN_TOKEN, 'GET', `/projects/${projectId}`)).body.error).toBe('not_a_member');
  });
});
