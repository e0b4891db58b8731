import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  layerOf,
  type NodeRecord,
  saveDraft,
  seedProject,
  startCloud,
  type TestCloud,
} from './cloud-fixture';
import { tempDir } from './git-fixture';
import { json, startHost, type TestHost } from './host-fixture';
import { readEvents } from './sse';

let cloud: TestCloud;
let host: TestHost;
let projectId: string;
let feature: NodeRecord;
let meId: string;

const DRAFT = [
  '# Payment links',
  '',
  '## Problem',
  '',
  'Customers pay invoices late because paying takes too many steps.',
  '',
  '## Users',
  '',
  '- [ ] Do accountants need their own view?',
  '- Refunds are TBD',
  '',
].join('\n');

function auth(extra: Record<string, string> = {}): Record<string, string> {
  return {
    authorization: `Bearer ${cloud.token}`,
    'x-tarvix-server': cloud.url,
    'x-tarvix-model': 'sonnet',
    ...extra,
  };
}

function post(path: string, body: unknown, headers = auth()) {
  return json(`${host.url}${path}`, { method: 'POST', body, headers });
}

async function finished(runId: string) {
  const events = await readEvents(`${host.url}/runs/${runId}/events`, { origin: 'http://localhost:1420' });
  return { events, done: events.at(-1) as { type: string; status: string; error?: string } };
}

beforeAll(async () => {
  process.env.TARVIX_HARNESS = 'offline';
  process.env.TARVIX_OFFLINE_STEP_MS = '15';
  cloud = await startCloud();
  host = await startHost();
  ({ projectId, feature } = await seedProject(cloud, 'Billing'));
  meId = (await cloud.call<{ id: string }>('GET', '/me')).id;
});
afterAll(async () => {
  await host.close();
  cloud.stop();
});

describe('authenticated calls', () => {
  it.each([
    [{}, 401, 'unauthorized'],
    [{ authorization: 'Bearer x', 'x-tarvix-server': 'file:///etc/passwd' }, 400, 'invalid_server'],
    [{ authorization: 'Bearer x', 'x-tarvix-server': 'not a url' }, 400, 'invalid_server'],
  ])('refuses %j', async (headers, status, error) => {
    const reply = await post('/runs', { projectId: 'p', layerId: 'l', kind: 'shape_layer' }, headers);
    expect(reply).toEqual({ status, body: { error } });
  });

  it('passes the cloud server refusal through, a bad token as 401', async () => {
    const reply = await post(
      '/runs',
      { projectId, layerId: layerOf(feature, 'business'), kind: 'shape_layer' },
      auth({ authorization: 'Bearer tvx_wrong' }),
    );
    expect(reply.status).toBe(401);
  });
});

describe('runs', () => {
  it('streams a shape run to a real client and records cards and usage on the server', async () => {
    const layerId = layerOf(feature, 'business');
    await saveDraft(cloud, layerId, DRAFT);
    const started = await post('/runs', { projectId, layerId, kind: 'shape_layer' });
    expect(started.status).toBe(200);
    const runId = String(started.body.id);
    const { events, done } = await finished(runId);

    expect(events.filter((event) => event.type === 'done')).toHaveLength(1);
    expect(done).toEqual({ type: 'done', status: 'succeeded' });
    const types = new Set(events.map((event) => event.type));
    expect([...types].sort()).toEqual(['done', 'output', 'status', 'text', 'tool']);
    expect(events).toContainEqual({ type: 'tool', title: 'Read business.md' });
    expect(events).toContainEqual({ type: 'output', summary: 'Raised 5 question cards' });

    const cards = await cloud.call<{ title: string; body: string; suggestedAssigneeRole: string }[]>(
      'GET',
      `/cards?layerId=${layerId}`,
    );
    expect(cards.map((card) => card.title)).toEqual([
      'Do accountants need their own view?',
      'What do we decide for "Refunds are TBD"?',
      'What belongs under "Goals" for Payment links?',
      'What belongs under "Scope" for Payment links?',
      'What belongs under "Success metrics" for Payment links?',
    ]);
    expect(cards[0]?.body).toContain('> - [ ] Do accountants need their own view?');
    const runs = await cloud.call<{ id: string; status: string; usage: Record<string, number> | null }[]>(
      'GET',
      `/runs?projectId=${projectId}&layerId=${layerId}`,
    );
    const run = runs.find((entry) => entry.id === runId);
    expect(run?.status).toBe('succeeded');
    expect(run?.usage?.output).toBeGreaterThan(0);
    expect(run?.usage?.promptChars).toBeGreaterThan(DRAFT.length);

    // A second shape raises nothing new, and reads the draft from the warm session's cache.
    const again = await post('/runs', { projectId, layerId, kind: 'shape_layer' });
    const second = await finished(String(again.body.id));
    expect(second.events).toContainEqual({ type: 'output', summary: 'No new questions' });
    const rerun = (
      await cloud.call<typeof runs>('GET', `/runs?projectId=${projectId}&layerId=${layerId}`)
    ).find((entry) => entry.id === again.body.id);
    expect(rerun?.usage?.cacheRead).toBeGreaterThan(0);
  });

  it('refuses a second run on a busy layer and gives an unknown run a done event', async () => {
    const layerId = layerOf(feature, 'ux');
    const body = { projectId, layerId, kind: 'build_pack' };
    const [a, b] = await Promise.all([post('/runs', body), post('/runs', body)]);
    expect([a.status, b.status].sort()).toEqual([200, 409]);
    expect([a.body, b.body]).toContainEqual({ error: 'run_in_progress' });
    const winner = a.status === 200 ? a : b;
    expect((await finished(String(winner.body.id))).done.status).toBe('succeeded');
    const pack = await cloud.call<{ stale: boolean; briefing: string }>('GET', `/layers/${layerId}/pack`);
    expect(pack.stale).toBe(false);
    expect(pack.briefing).toContain('# Briefing: Payment links · ux');

    // With the session ended, the next run starts a new one from the pack.
    const sessions = await cloud.call<{ id: string; status: string }[]>(
      'GET',
      `/sessions?nodeId=${feature.id}&layerId=${layerId}`,
    );
    for (const session of sessions.filter((entry) => entry.status === 'live')) {
      await cloud.call('PATCH', `/sessions/${session.id}`, { status: 'closed' });
    }
    const fresh = await post('/runs', { projectId, layerId, kind: 'shape_layer' });
    const { events } = await finished(String(fresh.body.id));
    expect(events).toContainEqual({ type: 'tool', title: 'Read pack briefing' });

    expect(await readEvents(`${host.url}/runs/no-such-run/events`)).toEqual([
      { type: 'done', status: 'unknown' },
    ]);
  });

  it('applies one answered card into a proposal and marks it applied', async () => {
    const layerId = layerOf(feature, 'business');
    const none = await post('/runs', { projectId, layerId, kind: 'apply_answers' });
    expect(none).toEqual({ status: 409, body: { error: 'no_answers_to_apply' } });
    const cards = await cloud.call<{ id: string; title: string }[]>('GET', `/cards?layerId=${layerId}`);
    const card = cards.find((entry) => entry.title === 'Do accountants need their own view?');
    await cloud.call('POST', `/cards/${card?.id}/answer`, { body: 'Yes, read-only.' });
    const started = await post('/runs', { projectId, layerId, kind: 'apply_answers', cardIds: [card?.id] });
    expect((await finished(String(started.body.id))).done.status).toBe('succeeded');
    const proposals = await cloud.call<{ runId: string; proposedMd: string }[]>(
      'GET',
      `/proposals?layerId=${layerId}&status=pending`,
    );
    expect(proposals).toHaveLength(1);
    expect(proposals[0]?.runId).toBe(started.body.id);
    expect(proposals[0]?.proposedMd).toContain('- [x] Do accountants need their own view? — Yes, read-only.');
    const detail = await cloud.call<{ status: string }>('GET', `/cards/${card?.id}`);
    expect(detail.status).toBe('applied');
  });
});

describe('sessions', () => {
  it('opens a session that applies pending answers for the owner, then compacts it', async () => {
    const layerId = layerOf(feature, 'technical');
    await saveDraft(cloud, layerId, '# Payment links: technical\n\n- [ ] Which provider do we use?\n');
    await cloud.call('PUT', `/layers/${layerId}/owner`, { ownerId: meId });
    await cloud.call('POST', '/cards', {
      layerId,
      cards: [{ title: 'Which provider do we use?', body: '> - [ ] Which provider do we use?', rank: 0 }],
    });
    const [card] = await cloud.call<{ id: string }[]>('GET', `/cards?layerId=${layerId}`);
    await cloud.call('POST', `/cards/${card?.id}/answer`, { body: 'Stripe.' });

    const opened = await post('/sessions/open', { projectId, layerId });
    expect(opened.status).toBe(200);
    expect(typeof opened.body.autoApplyRunId).toBe('string');
    expect((await finished(String(opened.body.autoApplyRunId))).done.status).toBe('succeeded');
    const sessions = await cloud.call<{ id: string; status: string }[]>(
      'GET',
      `/sessions?nodeId=${feature.id}&layerId=${layerId}`,
    );
    expect(sessions.filter((session) => session.status === 'live')).toHaveLength(1);

    // Nothing left to apply: the next opening keeps the session and starts no run.
    expect(await post('/sessions/open', { projectId, layerId })).toEqual({
      status: 200,
      body: { id: opened.body.id, autoApplyRunId: null },
    });
    expect((await post('/sessions/compact', { projectId, layerId })).status).toBe(200);
    const after = await cloud.call<{ id: string; status: string }[]>(
      'GET',
      `/sessions?nodeId=${feature.id}&layerId=${layerId}`,
    );
    expect(after.find((session) => session.id === opened.body.id)?.status).toBe('compacted');
    const next = await post('/runs', { projectId, layerId, kind: 'shape_layer' });
    expect((await finished(String(next.body.id))).events).toContainEqual({
      type: 'tool',
      title: 'Read session summary',
    });
  });
});

describe('auto-compact', () => {
  it('compacts a session that asks for it once it is close to expiry', async () => {
    const layerId = layerOf(feature, 'ux');
    const opened = await post('/sessions/open', { projectId, layerId });
    await cloud.call('PATCH', `/sessions/${opened.body.id}`, { autoCompact: true });
    await cloud.call('PATCH', `/sessions/${opened.body.id}`, { ttlMs: 60_000 });
    const run = await post('/runs', { projectId, layerId, kind: 'build_pack' });
    await finished(String(run.body.id));
    await expect
      .poll(
        async () => {
          const sessions = await cloud.call<{ id: string; status: string }[]>(
            'GET',
            `/sessions?nodeId=${feature.id}&layerId=${layerId}`,
          );
          return sessions.find((session) => session.id === opened.body.id)?.status;
        },
        { timeout: 5000 },
      )
      .toBe('compacted');
  });
});

describe('thread agent replies', () => {
  async function thread(targetType: string, targetId: string, body: string): Promise<string> {
    const { id } = await cloud.call<{ id: string }>('POST', '/threads', {
      projectId,
      targetType,
      targetId,
      body,
    });
    return id;
  }

  it('replies from the layer draft, then resolves into a diff proposal', async () => {
    const layerId = layerOf(feature, 'business');
    await saveDraft(cloud, layerId, DRAFT);
    const threadId = await thread('layer', layerId, '@agent why do customers pay invoices late?');
    const started = await post(`/threads/${threadId}/agent`, { projectId, resolve: false });
    expect(started.status).toBe(200);
    expect((await finished(String(started.body.id))).done.status).toBe('succeeded');
    const replied = await cloud.call<{ messages: { agentRunId: string | null; body: string }[] }>(
      'GET',
      `/threads/${threadId}`,
    );
    const reply = replied.messages.at(-1);
    expect(reply?.agentRunId).toBe(started.body.id);
    expect(reply?.body).toContain('> Customers pay invoices late because paying takes too many steps.');

    await cloud.call('POST', `/threads/${threadId}/messages`, {
      body: 'Add that reminders must go out weekly.',
    });
    const resolving = await post(`/threads/${threadId}/agent`, { projectId, resolve: true });
    expect((await finished(String(resolving.body.id))).done.status).toBe('succeeded');
    const resolved = await cloud.call<{ resolvedAt: string | null }>('GET', `/threads/${threadId}`);
    expect(resolved.resolvedAt).not.toBeNull();
    const proposals = await cloud.call<{ runId: string; proposedMd: string }[]>(
      'GET',
      `/proposals?layerId=${layerId}&status=pending`,
    );
    const proposal = proposals.find((entry) => entry.runId === resolving.body.id);
    expect(proposal?.proposedMd).toContain('## From the discussion\n\n- Why do customers pay invoices late?');
    expect(proposal?.proposedMd).toContain('- Add that reminders must go out weekly.');
  });

  it.each([
    ['technical', '@business-agent please check', 409, 'agent_cannot_see_thread'],
    ['business', '@technical-agent can we build this?', 200, null],
  ])('on the %s layer, "%s" answers %i', async (kind, body, status, error) => {
    const layerId = layerOf(feature, kind as 'business' | 'technical');
    const threadId = await thread('layer', layerId, body);
    const reply = await post(`/threads/${threadId}/agent`, { projectId, resolve: false });
    expect(reply.status).toBe(status);
    if (error) expect(reply.body).toEqual({ error });
    else await finished(String(reply.body.id));
  });

  it("answers a card thread on the card's layer and refuses a thread without a layer", async () => {
    const layerId = layerOf(feature, 'ux');
    await cloud.call('POST', '/cards', { layerId, cards: [{ title: 'Which colours?', body: '', rank: 0 }] });
    const [card] = await cloud.call<{ id: string }[]>('GET', `/cards?layerId=${layerId}`);
    const onCard = await thread('card', String(card?.id), '@ux-agent which colours do we use?');
    const started = await post(`/threads/${onCard}/agent`, { projectId, resolve: false });
    expect(started.status).toBe(200);
    await finished(String(started.body.id));
    const runs = await cloud.call<{ id: string }[]>('GET', `/runs?projectId=${projectId}&layerId=${layerId}`);
    expect(runs.map((run) => run.id)).toContain(started.body.id);

    const onArtefact = await thread('artefact', 'docs/overview.md', '@agent is this current?');
    expect(await post(`/threads/${onArtefact}/agent`, { projectId, resolve: false })).toEqual({
      status: 409,
      body: { error: 'thread_without_layer' },
    });
  });

  it("answers the layer's newest waiting thread when a thread reply is started on the layer", async () => {
    const other = await seedProject(cloud, 'Threads');
    const layerId = layerOf(other.feature, 'technical');
    const { id: threadId } = await cloud.call<{ id: string }>('POST', '/threads', {
      projectId: other.projectId,
      targetType: 'layer',
      targetId: layerId,
      body: 'Which provider did we pick?',
    });
    const started = await post('/runs', { projectId: other.projectId, layerId, kind: 'thread_reply' });
    expect((await finished(String(started.body.id))).done.status).toBe('succeeded');
    const answered = await cloud.call<{ messages: { agentRunId: string | null }[] }>(
      'GET',
      `/threads/${threadId}`,
    );
    expect(answered.messages.at(-1)?.agentRunId).toBe(started.body.id);
    expect(await post('/runs', { projectId: other.projectId, layerId, kind: 'thread_reply' })).toEqual({
      status: 409,
      body: { error: 'no_thread_to_answer' },
    });
  });

  it('refuses a thread of another project', async () => {
    const threadId = await thread('node', feature.id, '@agent hello');
    expect(await post(`/threads/${threadId}/agent`, { projectId: 'another', resolve: false })).toEqual({
      status: 404,
      body: { error: 'not_found' },
    });
  });
});

describe('the agent program harness', () => {
  it('runs the stand-in program and turns its stream into events, cards and usage', async () => {
    const { feature: other, projectId: otherProject } = await seedProject(cloud, 'Claude project');
    const layerId = layerOf(other, 'business');
    await saveDraft(cloud, layerId, DRAFT);
    process.env.TARVIX_HARNESS = 'claude';
    process.env.TARVIX_CLAUDE_BIN = new URL('./fixtures/fake-claude.mjs', import.meta.url).pathname;
    const workflows = tempDir('tarvix-workflows-');
    writeFileSync(join(workflows, 'shape_layer.md'), 'Custom shaping workflow: ask about money first.');
    host.ctx.env.workflowsDir = workflows;
    process.env.FAKE_CLAUDE_LOG = join(workflows, 'calls.log');
    try {
      const started = await post('/runs', { projectId: otherProject, layerId, kind: 'shape_layer' });
      const { events, done } = await finished(String(started.body.id));
      expect(done).toEqual({ type: 'done', status: 'succeeded' });
      expect(events).toEqual(
        expect.arrayContaining([
          { type: 'text', text: "I'll read the draft and look for what is still open." },
          { type: 'tool', title: 'Grep refund in src' },
          { type: 'output', summary: 'Raised 1 question card' },
        ]),
      );
      const cards = await cloud.call<{ title: string }[]>('GET', `/cards?layerId=${layerId}`);
      expect(cards.map((card) => card.title)).toEqual(['Who may issue a refund through a payment link?']);
      const call = readFileSync(join(workflows, 'calls.log'), 'utf8');
      expect(call).toContain(
        '-p --output-format stream-json --verbose --model sonnet --allowedTools Read,Grep,Glob',
      );
      expect(call).toContain('Custom shaping workflow: ask about money first.');
      expect(call).toContain('<document name="business.md">\n# Payment links');
      const runs = await cloud.call<{ id: string; usage: Record<string, number> }[]>(
        'GET',
        `/runs?projectId=${otherProject}&layerId=${layerId}`,
      );
      expect(runs.find((run) => run.id === started.body.id)?.usage).toMatchObject({
        input: 12,
        output: 212,
        cacheRead: 6300,
        cacheWrite: 3120,
        costUsd: 0.01862,
      });

      // The next run continues the program's conversation with only what changed...
      const again = await post('/runs', { projectId: otherProject, layerId, kind: 'shape_layer' });
      expect((await finished(String(again.body.id))).done.status).toBe('succeeded');
      const calls = readFileSync(join(workflows, 'calls.log'), 'utf8');
      const sessionId = /--session-id ([0-9a-f-]{36})/.exec(calls)?.[1];
      expect(sessionId).toBeDefined();
      const resumed = calls.slice(calls.indexOf(`--resume ${sessionId}`));
      expect(resumed).toContain('Unchanged since you last read them in this session: business.md.');
      expect(resumed).not.toContain('<document name="business.md">');

      // ...and starts afresh when the program no longer has it.
      process.env.FAKE_CLAUDE_NO_RESUME = '1';
      const lost = await post('/runs', { projectId: otherProject, layerId, kind: 'shape_layer' });
      expect((await finished(String(lost.body.id))).done.status).toBe('succeeded');
      const last = readFileSync(join(workflows, 'calls.log'), 'utf8').split('-p --output-format').slice(-2);
      expect(last[0]).toContain('--resume');
      expect(last[1]).not.toContain('--resume');
      expect(last[1]).toContain('<document name="business.md">');
      delete process.env.FAKE_CLAUDE_NO_RESUME;

      process.env.FAKE_CLAUDE_FAIL = '1';
      const failing = await post('/runs', { projectId: otherProject, layerId, kind: 'shape_layer' });
      expect((await finished(String(failing.body.id))).done).toEqual({
        type: 'done',
        status: 'failed',
        error: 'the agent failed: Credit balance is too low',
      });
    } finally {
      process.env.TARVIX_HARNESS = 'offline';
      process.env.TARVIX_CLAUDE_BIN = '';
      host.ctx.env.workflowsDir = null;
      delete process.env.FAKE_CLAUDE_FAIL;
      delete process.env.FAKE_CLAUDE_LOG;
      delete process.env.FAKE_CLAUDE_NO_RESUME;
    }
  });
});

describe('runs left behind by a stopped host', () => {
  it('are recorded as failed with the next call for the same server, and stream their end', async () => {
    const layerId = layerOf(feature, 'ux');
    const { id } = await cloud.call<{ id: string }>('POST', '/runs', {
      projectId,
      kind: 'shape_layer',
      layerId,
      harness: 'offline',
    });
    host.ctx.state.putRun({
      id,
      projectId,
      layerId,
      kind: 'shape_layer',
      status: 'running',
      startedAt: new Date().toISOString(),
      endedAt: null,
      error: null,
      server: cloud.url,
    });
    expect(await readEvents(`${host.url}/runs/${id}/events`)).toEqual([{ type: 'done', status: 'unknown' }]);
    await post('/sessions/compact', { projectId, layerId: 'missing' });
    await expect
      .poll(
        async () => {
          const runs = await cloud.call<{ id: string; status: string; error: string | null }[]>(
            'GET',
            `/runs?projectId=${projectId}&layerId=${layerId}`,
          );
          return runs.find((run) => run.id === id);
        },
        { timeout: 5000 },
      )
      .toMatchObject({ status: 'failed', error: 'The local host stopped before the run ended' });
    expect(await readEvents(`${host.url}/runs/${id}/events`)).toEqual([
      { type: 'done', status: 'failed', error: 'The local host stopped before the run ended' },
    ]);
  });
});

describe('a run whose end the server did not hear of', () => {
  it('is recorded with its real end with the next call for the same server', async () => {
    const layerId = layerOf(feature, 'technical');
    const { id } = await cloud.call<{ id: string }>('POST', '/runs', {
      projectId,
      kind: 'build_pack',
      layerId,
      harness: 'offline',
    });
    const now = new Date().toISOString();
    host.ctx.state.putRun({
      id,
      projectId,
      layerId,
      kind: 'build_pack',
      status: 'succeeded',
      startedAt: now,
      endedAt: now,
      error: null,
      server: cloud.url,
      unrecorded: true,
    });
    await post('/sessions/compact', { projectId, layerId: 'missing' });
    await expect
      .poll(
        async () => {
          const runs = await cloud.call<{ id: string; status: string }[]>(
            'GET',
            `/runs?projectId=${projectId}&layerId=${layerId}`,
          );
          return runs.find((run) => run.id === id)?.status;
        },
        { timeout: 5000 },
      )
      .toBe('succeeded');
    expect(host.ctx.state.run(id)).not.toHaveProperty('unrecorded');
  });
});
