import * as api from '@tarvix/client/api';
import { RunEvent } from '@tarvix/client/cache';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  layerOf,
  type NodeRecord,
  saveDraft,
  seedProject,
  startCloud,
  type TestCloud,
} from './cloud-fixture';
import { commitFile, repoWithOrigin, sh } from './git-fixture';
import { startHost, type TestHost } from './host-fixture';
import { readEvents } from './sse';

// The host answered through the UI's own client functions: a reply the UI
// cannot read fails here as it would on screen.

let cloud: TestCloud;
let host: TestHost;
let hostApi: api.Client;
let plain: api.Client;
let projectId: string;
let feature: NodeRecord;
let clone: string;

async function runEvents(runId: string) {
  const events = await readEvents(`${host.url}/runs/${runId}/events`);
  return events.map((event) => RunEvent.parse(event));
}

beforeAll(async () => {
  process.env.TARVIX_HARNESS = 'offline';
  process.env.TARVIX_OFFLINE_STEP_MS = '1';
  cloud = await startCloud();
  host = await startHost();
  hostApi = api.createHostClient({ serverUrl: cloud.url, token: cloud.token }, host.url);
  plain = api.createPlainHostClient(host.url);
  ({ projectId, feature } = await seedProject(cloud, 'Contract'));
  ({ clone } = repoWithOrigin());
});
afterAll(async () => {
  await host.close();
  cloud.stop();
});

describe('the UI reads every reply of the local host', () => {
  it('plain calls', async () => {
    expect(await api.checkHealth(plain)).toBe(true);
    const before = await api.getSetup(plain, projectId);
    expect(before.checks.map((check) => check.id)).toEqual(['git', 'identity', 'repo', 'push', 'claude']);
    expect(before.checks.find((check) => check.id === 'repo')?.status).toBe('todo');
    expect((await api.getRepo(plain, projectId)).configured).toBe(false);

    await api.setRepoPath(plain, projectId, clone);
    const repo = await api.getRepo(plain, projectId);
    expect(repo).toMatchObject({
      configured: true,
      status: { branch: 'main', dirty: [], ahead: 0, behind: 0 },
    });
    expect((await api.getSetup(plain, projectId)).checks.find((c) => c.id === 'repo')?.status).toBe('ok');

    sh(clone, 'switch', '-q', '-c', 'tarvix/signoff-x');
    commitFile(clone, '.tarvix/x.md', '# x\n');
    sh(clone, 'switch', '-q', 'main');
    const { base, branches } = await api.listBranches(plain, projectId);
    expect(base).toBe('main');
    expect(branches).toEqual([expect.objectContaining({ name: 'tarvix/signoff-x', ahead: 1, behind: 0 })]);
    expect((await api.getBranchDiff(plain, projectId, 'tarvix/signoff-x')).diff).toContain('+# x');
    expect(await api.mergeBranch(plain, projectId, 'tarvix/signoff-x')).toMatchObject({ pushed: true });
    await api.fetchRepo(plain, projectId);
    expect(await api.checkBundle(plain)).toMatchObject({ ready: false });
  });

  it('code index calls', async () => {
    await api.setRepoPath(plain, projectId, clone);
    commitFile(clone, 'db/schema.sql', 'CREATE TABLE invoices (id int PRIMARY KEY);\n');
    commitFile(clone, '.tarvix/prototypes/home/index.html', '<p>home</p>\n');
    const index = await api.listEntities(plain, projectId);
    expect(index.counts).toMatchObject({ table: 1, screen: 1 });
    const detail = await api.getEntity(plain, projectId, 'table:invoices');
    expect(detail.snippet?.text).toContain('CREATE TABLE invoices');
    await api.reindex(plain, projectId);
    expect(await api.getPrototype(plain, projectId, '.tarvix/prototypes/home/index.html')).toEqual({
      kind: 'html',
      content: '<p>home</p>\n',
    });
  });

  it('authenticated calls and run events', async () => {
    await api.setRepoPath(plain, projectId, clone);
    const layerId = layerOf(feature, 'business');
    await saveDraft(cloud, layerId, '# Links\n\n- [ ] Which currency?\n');

    expect(await api.openSession(hostApi, projectId, layerId)).toMatchObject({});
    await api.startRun(hostApi, { projectId, layerId, kind: 'shape_layer' });
    const [run] = await cloud.call<{ id: string }[]>(
      'GET',
      `/runs?projectId=${projectId}&layerId=${layerId}`,
    );
    const events = await runEvents(run?.id ?? '');
    expect(events.at(-1)).toEqual({ type: 'done', status: 'succeeded' });
    await api.compactSession(hostApi, projectId, layerId);

    const { id: threadId } = await cloud.call<{ id: string }>('POST', '/threads', {
      projectId,
      targetType: 'layer',
      targetId: layerId,
      body: '@agent what is missing?',
    });
    const reply = await api.askThreadAgent(hostApi, threadId, projectId, false);
    expect((await runEvents(reply.id)).at(-1)).toMatchObject({ type: 'done', status: 'succeeded' });

    expect((await api.getMap(hostApi, projectId)).features).toEqual([
      expect.objectContaining({ id: feature.id, slug: feature.slug }),
    ]);
    expect((await api.getImpact(hostApi, projectId, feature.id)).indexed).toBe(true);
    expect((await api.reconcileRefs(hostApi, projectId)).updated).toEqual([]);
    expect((await api.getBrief(hostApi, projectId, feature.slug)).markdown).toContain(feature.title);

    const inspect = await api.inspectProject(hostApi, projectId);
    expect((await runEvents(inspect.id)).at(-1)).toMatchObject({ type: 'done' });

    const published = await api.publishLayer(hostApi, projectId, layerId, false);
    expect(published).toMatchObject({ pushed: true, branch: expect.stringMatching(/^tarvix\//) });

    // What the host recorded on the server reads back through the UI's own calls.
    const server = api.createServerClient({ serverUrl: cloud.url, token: cloud.token });
    const recorded = await api.listRuns(server, projectId, layerId);
    expect(recorded.find((entry) => entry.kind === 'shape_layer')?.usage?.output).toBeGreaterThan(0);
    expect((await api.listSessions(server, feature.id, layerId))[0]).toMatchObject({ status: 'compacted' });
    expect((await api.getLayer(server, layerId)).signedOffCommit).toBe(published.commit);

    sh(clone, 'branch', 'feature/links');
    expect(await api.linkBranch(hostApi, projectId, feature.id, 'feature/links')).toHaveProperty('imported');
    await api.reconcileNode(hostApi, projectId, feature.id);
    const runs = await cloud.call<{ id: string; kind: string }[]>('GET', `/runs?projectId=${projectId}`);
    const reconcile = runs.find((entry) => entry.kind === 'reconcile');
    expect((await runEvents(reconcile?.id ?? '')).at(-1)).toMatchObject({ type: 'done' });
  });
});
