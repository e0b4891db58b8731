import * as client from '@tarvix/client/api';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { ADMIN_TOKEN, DOMAIN, ok, startTestServer, type TestServer } from './harness';

// Every catalogue call goes through the UI's own client functions, so a reply
// the UI cannot read fails here exactly as it would on screen.

let t: TestServer;
let api: client.Client;
let adminApi: client.Client;
let leadId: string;

beforeAll(async () => {
  t = await startTestServer();
  const token = await t.signIn(`lead@${DOMAIN}`);
  api = client.createServerClient({ serverUrl: t.url, token });
  adminApi = client.createServerClient({ serverUrl: t.url, token: ADMIN_TOKEN });
  leadId = (await client.getMe(api)).id;
});
afterAll(() => t.close());

describe('the UI reads every reply of the catalogue', () => {
  it('me, projects, members and users', async () => {
    await client.updateMe(api, '  Lea Lead ');
    const me = await client.getMe(api);
    expect(me).toMatchObject({ name: 'Lea Lead', isAdmin: false, tenant: { domain: DOMAIN } });

    const { id: projectId } = await client.createProject(api, {
      name: 'Ledger',
      roles: ['po'],
      repoUrl: null,
    });
    expect(await client.listProjects(api)).toContainEqual(
      expect.objectContaining({ id: projectId, roles: ['po'], isAdmin: true }),
    );
    expect(await client.listOtherProjects(adminApi)).toContainEqual({ id: projectId, name: 'Ledger' });
    expect(await client.joinProject(adminApi, projectId)).toEqual({ id: projectId });

    const added = await client.addMember(api, projectId, {
      email: `Dev@${DOMAIN}`,
      name: ' ',
      roles: ['dev'],
    });
    expect(added).toMatchObject({ invited: true, email: `dev@${DOMAIN}` });
    const project = await client.getProject(api, projectId);
    const dev = project.members.find((m) => m.email === `dev@${DOMAIN}`);
    expect(dev).toMatchObject({ roles: ['dev'], isAdmin: false, invited: true });
    await client.updateMember(api, projectId, dev?.id ?? '', { roles: ['dev', 'architect'] });
    await client.removeMember(api, projectId, dev?.id ?? '');

    expect(await client.listColleagues(api)).toContainEqual(expect.objectContaining({ id: leadId }));
    expect(await client.inviteUser(adminApi, { email: `new@${DOMAIN}` })).toMatchObject({
      email: `new@${DOMAIN}`,
    });
    const users = await client.listUsers(adminApi);
    const invited = users.find((u) => u.email === `new@${DOMAIN}`);
    expect(invited).toMatchObject({ invited: true, disabled: false, isAdmin: false });
    await client.updateUser(adminApi, invited?.id ?? '', { disabled: true });
  });

  it('nodes, layers, packs, cards, proposals, threads, runs and sessions', async () => {
    const { id: projectId } = await client.createProject(api, {
      name: 'Payments',
      roles: ['po'],
      repoUrl: null,
    });
    const [product] = await client.listNodes(api, projectId);
    expect(product).toMatchObject({ kind: 'product', parentId: null, branch: null });
    expect(product?.layers.map((l) => [l.kind, l.state])).toEqual([
      ['business', 'draft'],
      ['ux', 'draft'],
      ['technical', 'draft'],
    ]);
    const { id: nodeId } = await client.createNode(api, {
      projectId,
      parentId: product?.id ?? null,
      kind: 'feature',
      title: 'Links',
      slug: 'links',
    });
    await client.updateNode(api, nodeId, { branch: 'feature/links' });
    await client.setImpact(api, nodeId, { capabilities: [], screens: [], entities: [], features: [] });
    const node = await client.getNode(api, nodeId);
    expect(node).toMatchObject({ slug: 'links', branch: 'feature/links', status: 'shaping' });
    const [business, ux] = node.layers;
    const layerId = business?.id ?? '';

    await client.setLayerOwner(api, layerId, leadId);
    const layer = await client.getLayer(api, layerId);
    expect(layer).toMatchObject({ ownerId: leadId, signedOffCommit: null, blocks: ['empty_draft'] });
    await client.saveDraft(api, layerId, '# Links', layer.draftHash);
    await client.signOffLayer(api, layerId, false);
    expect(await client.getLayer(api, layerId)).toMatchObject({ state: 'signed_off' });
    await client.reopenLayer(api, layerId);
    expect(await client.getPack(api, layerId)).toBeNull();

    const { draftHash } = await client.getLayer(api, layerId);
    await client.createProposal(api, { layerId, baseHash: draftHash, proposedMd: '# Links\n\nMore.' });
    const [proposal] = await client.listProposals(api, layerId);
    expect(proposal).toMatchObject({ runId: null, rationale: null, baseHash: draftHash });
    expect(Number.isNaN(Date.parse(proposal?.createdAt ?? ''))).toBe(false);
    await client.acceptProposal(api, proposal?.id ?? '');
    await client.createProposal(api, { layerId, baseHash: 'old', proposedMd: 'x', rationale: 'why' });
    const [second] = await client.listProposals(api, layerId);
    await client.rejectProposal(api, second?.id ?? '');
    expect(await client.listProposals(api, layerId)).toEqual([]);

    await client.createCards(api, {
      layerId,
      originLayerId: ux?.id ?? null,
      runId: null,
      cards: [{ title: 'Which currency?', body: '', rank: 0 }],
    });
    const [card] = await client.listCards(api, layerId);
    expect(card).toMatchObject({
      status: 'open',
      originLayerId: ux?.id,
      assigneeId: null,
      suggestedAssigneeRole: null,
    });
    await client.setCardAssignee(api, card?.id ?? '', leadId);
    expect((await client.getInbox(api, projectId)).assigned).toEqual([
      { id: card?.id, title: 'Which currency?', nodeId, nodeTitle: 'Links', layerKind: 'business' },
    ]);
    await client.answerCard(api, card?.id ?? '', 'Euro');
    expect((await client.getCard(api, card?.id ?? '')).answers).toEqual([
      expect.objectContaining({ authorId: leadId, body: 'Euro', appliedInRunId: null }),
    ]);
    expect((await client.getInbox(api, projectId)).pendingApply.map((i) => i.id)).toEqual([card?.id]);
    await client.createCards(api, { layerId, cards: [{ title: 'Later', body: 'b', rank: 1 }] });
    const later = (await client.listCards(api, layerId)).find((c) => c.title === 'Later');
    await client.dismissCard(api, later?.id ?? '');

    const target = { projectId, targetType: 'card' as const, targetId: card?.id ?? '' };
    await client.createCards(api, { layerId, cards: [{ title: 'Discuss', body: '', rank: 2 }] });
    const discussed = (await client.listCards(api, layerId)).find((c) => c.title === 'Discuss');
    const thread = { ...target, targetId: discussed?.id ?? '' };
    const { id: threadId } = await client.createThread(api, { ...thread, body: 'What do you think?' });
    await client.postThreadMessage(api, threadId, { body: 'Euro first' });
    await client.answerThread(api, threadId, 'Euro only');
    await client.resolveThread(api, threadId, false);
    const [listed] = await client.listThreads(api, thread);
    expect(listed).toMatchObject({ targetType: 'card', resolvedAt: null });
    expect(listed?.messages.map((m) => m.body)).toEqual(['What do you think?', 'Euro first']);
    expect((await client.getCard(api, discussed?.id ?? '')).status).toBe('answered');

    // Runs, sessions and packs are written by the local host.
    const lead = await t.signIn(`lead@${DOMAIN}`);
    const { id: runId } = ok<{ id: string }>(
      await t.call(lead, 'POST', '/runs', { projectId, kind: 'shape_layer', layerId, harness: 'offline' }),
    );
    const usage = { input: 10, output: 5, cacheRead: 0, cacheWrite: 2, costUsd: 0.01 };
    ok(await t.call(lead, 'PATCH', `/runs/${runId}`, { status: 'succeeded', usage }));
    const [run] = await client.listRuns(api, projectId, layerId);
    expect(run).toMatchObject({
      id: runId,
      kind: 'shape_layer',
      status: 'succeeded',
      actorId: leadId,
      usage,
    });
    expect(run?.endedAt).not.toBeNull();

    ok(await t.call(lead, 'POST', '/sessions', { layerId, harness: 'offline', harnessSessionId: 'h-1' }));
    const [session] = await client.listSessions(api, nodeId, layerId);
    expect(session).toMatchObject({ status: 'live', ttlMs: 3_600_000, autoCompact: false });
    await client.updateSession(api, session?.id ?? '', { ttlMs: 1_800_000 });
    expect(
      Number.isNaN(Date.parse((await client.listSessions(api, nodeId, layerId))[0]?.expiresAt ?? '')),
    ).toBe(false);

    const manifest = { artefacts: [], entities: [], codePaths: [], queries: [] };
    ok(await t.call(lead, 'PUT', `/layers/${layerId}/pack`, { manifest, briefing: 'b', inputHash: 'h' }));
    expect(await client.getPack(api, layerId)).toMatchObject({ stale: false });
  });

  it('the sign-in calls', async () => {
    const email = `signin@${DOMAIN}`;
    await client.sendCode(t.url, email);
    const token = await client.verify(t.url, email, t.lastCode(email));
    await client.signOut(t.url, token);
    await expect(client.getMe(client.createServerClient({ serverUrl: t.url, token }))).rejects.toMatchObject({
      status: 401,
    });
  });
});
