import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import {
  type LayerRecord,
  layerOf,
  type NodeRecord,
  saveDraft,
  seedProject,
  startCloud,
  type TestCloud,
} from './cloud-fixture';
import { commitFile, repoWithOrigin, sh, write } from './git-fixture';
import { json, startHost, type TestHost } from './host-fixture';
import { readEvents } from './sse';

let cloud: TestCloud;
let host: TestHost;
let projectId: string;
let product: NodeRecord;
let feature: NodeRecord;
let repo: { origin: string; clone: string };

function post(path: string, body: unknown = {}) {
  return json(`${host.url}${path}`, {
    method: 'POST',
    body,
    headers: { authorization: `Bearer ${cloud.token}`, 'x-tarvix-server': cloud.url },
  });
}

async function done(runId: unknown) {
  const events = await readEvents(`${host.url}/runs/${String(runId)}/events`);
  return { events, done: events.at(-1) };
}

beforeAll(async () => {
  process.env.TARVIX_HARNESS = 'offline';
  process.env.TARVIX_OFFLINE_STEP_MS = '1';
  cloud = await startCloud();
  host = await startHost();
});
afterAll(async () => {
  await host.close();
  cloud.stop();
});
beforeEach(async () => {
  ({ projectId, product, feature } = await seedProject(
    cloud,
    `Shop ${Math.random().toString(36).slice(2, 8)}`,
  ));
  repo = repoWithOrigin();
  await json(`${host.url}/config/projects/${projectId}`, { method: 'PUT', body: { repoPath: repo.clone } });
});

describe('publish', () => {
  it('signs off, commits the draft on the sign-off branch, pushes and records the commit', async () => {
    const layerId = layerOf(product, 'business');
    await saveDraft(cloud, layerId, '# Shop\n\nSell things.\n');
    const published = await post(`/projects/${projectId}/layers/${layerId}/publish`, { force: false });
    expect(published.status).toBe(200);
    const branch = `tarvix/signoff-${product.slug}-business`;
    expect(published.body).toMatchObject({ branch, pushed: true, pushError: null });
    const commit = String(published.body.commit);
    expect(commit).toMatch(/^[0-9a-f]{40}$/);
    expect(sh(repo.origin, 'rev-parse', `refs/heads/${branch}`).trim()).toBe(commit);
    expect(sh(repo.clone, 'show', `${commit}:.tarvix/specs/${product.slug}/business.md`)).toBe(
      '# Shop\n\nSell things.\n',
    );
    expect(sh(repo.clone, 'log', '-1', '--format=%s', commit).trim()).toBe(
      `Sign off ${product.title}: business`,
    );
    // The user's work tree and branch are untouched.
    expect(sh(repo.clone, 'status', '--porcelain')).toBe('');
    expect(sh(repo.clone, 'rev-parse', '--abbrev-ref', 'HEAD').trim()).toBe('main');

    const layer = await cloud.call<LayerRecord>('GET', `/layers/${layerId}`);
    expect(layer.state).toBe('signed_off');
    expect(layer.signedOffCommit).toBe(commit);

    const branches = await json(`${host.url}/projects/${projectId}/branches`);
    expect(branches.body.branches).toMatchObject([{ name: branch, ahead: 1, behind: 0 }]);
    expect(
      await json(`${host.url}/projects/${projectId}/branches/merge`, { method: 'POST', body: { branch } }),
    ).toEqual({ status: 200, body: { pushed: true, pushError: null } });
    expect(sh(repo.origin, 'show', `main:.tarvix/specs/${product.slug}/business.md`)).toBe(
      '# Shop\n\nSell things.\n',
    );
  });

  it('commits an already signed-off layer later, without a second sign-off', async () => {
    const layerId = layerOf(product, 'business');
    await saveDraft(cloud, layerId, '# Shop\n');
    await cloud.call('POST', `/layers/${layerId}/sign-off`, { force: false });
    const published = await post(`/projects/${projectId}/layers/${layerId}/publish`, { force: false });
    expect(published.status).toBe(200);
    expect((await cloud.call<LayerRecord>('GET', `/layers/${layerId}`)).signedOffCommit).toBe(
      published.body.commit,
    );
  });

  it('passes a blocked sign-off through and commits nothing', async () => {
    const layerId = layerOf(product, 'business');
    const refused = await post(`/projects/${projectId}/layers/${layerId}/publish`, { force: false });
    expect(refused.status).toBe(409);
    expect(refused.body.blocks).toContain('empty_draft');
    expect(sh(repo.clone, 'branch', '--list', 'tarvix/*').trim()).toBe('');
  });

  it('refuses while .tarvix has uncommitted changes, and without a linked checkout', async () => {
    const layerId = layerOf(product, 'business');
    await saveDraft(cloud, layerId, '# Shop\n');
    write(repo.clone, '.tarvix/notes.md', 'wip\n');
    expect(await post(`/projects/${projectId}/layers/${layerId}/publish`, { force: false })).toEqual({
      status: 409,
      body: { error: 'tarvix_dirty', paths: ['.tarvix/notes.md'] },
    });
    expect((await cloud.call<LayerRecord>('GET', `/layers/${layerId}`)).state).toBe('draft');
    expect(await post(`/projects/unlinked/layers/${layerId}/publish`, { force: false })).toEqual({
      status: 409,
      body: { error: 'repo_not_configured' },
    });
  });
});

describe('link', () => {
  it('links a branch that only origin has and imports its technical.md as a proposal', async () => {
    const other = `${repo.origin}-other`;
    sh(repo.clone, 'clone', '-q', repo.origin, other);
    sh(other, 'checkout', '-q', '-b', 'feature/payment-links');
    commitFile(other, '.tarvix/specs/payment-links/technical.md', '# Payment links\n\nUse `src/links.ts`.\n');
    sh(other, 'push', '-q', 'origin', 'feature/payment-links');
    expect(
      await post(`/projects/${projectId}/nodes/${feature.id}/link`, { branch: 'feature/payment-links' }),
    ).toEqual({ status: 404, body: { error: 'branch_not_found' } });
    expect((await json(`${host.url}/projects/${projectId}/fetch`, { method: 'POST' })).status).toBe(200);

    const linked = await post(`/projects/${projectId}/nodes/${feature.id}/link`, {
      branch: 'feature/payment-links',
    });
    expect(linked).toEqual({
      status: 200,
      body: { imported: true, importedFrom: '.tarvix/specs/payment-links/technical.md' },
    });
    expect((await cloud.call<NodeRecord>('GET', `/nodes/${feature.id}`)).branch).toBe(
      'feature/payment-links',
    );
    const proposals = await cloud.call<{ proposedMd: string; rationale: string }[]>(
      'GET',
      `/proposals?layerId=${layerOf(feature, 'technical')}&status=pending`,
    );
    expect(proposals).toMatchObject([{ proposedMd: '# Payment links\n\nUse `src/links.ts`.\n' }]);

    // Linking again imports nothing new; unlinking clears the branch.
    expect((await post(`/projects/${projectId}/nodes/${feature.id}/link`, { branch: null })).body).toEqual({
      imported: false,
    });
    expect((await cloud.call<NodeRecord>('GET', `/nodes/${feature.id}`)).branch).toBeNull();
  });

  it.each(['-delete', '--upload-pack=touch pwned', 'a..b', 'x y'])(
    'refuses the branch name %j',
    async (branch) => {
      expect(await post(`/projects/${projectId}/nodes/${feature.id}/link`, { branch })).toEqual({
        status: 400,
        body: { error: 'invalid_branch' },
      });
    },
  );
});

describe('inspection and reconcile', () => {
  it('inspects the checkout: maps on tarvix/inspect, product drafts as proposals', async () => {
    commitFile(repo.clone, 'README.md', '# Shop\n\nA small shop for handmade goods.\n');
    commitFile(
      repo.clone,
      'src/billing/invoices.ts',
      "app.get('/invoices', list);\napp.post('/invoices', create);\n",
    );
    commitFile(repo.clone, 'src/catalog/products.ts', 'export const products = [];\n');
    commitFile(repo.clone, 'db/schema.sql', 'CREATE TABLE invoices (id integer primary key);\n');
    const started = await post(`/projects/${projectId}/inspect`);
    expect(started.status).toBe(200);
    expect(await post(`/projects/${projectId}/inspect`)).toEqual({
      status: 409,
      body: { error: 'run_in_progress' },
    });
    const { events, done: end } = await done(started.body.id);
    expect(end).toEqual({ type: 'done', status: 'succeeded' });
    expect(events).toContainEqual({ type: 'output', summary: 'Proposed 3 product layer drafts' });

    const capabilities = sh(repo.clone, 'show', 'tarvix/inspect:.tarvix/maps/capabilities.yaml');
    expect(capabilities).toContain('id: billing');
    expect(capabilities).toContain('id: capability:invoices');
    expect(sh(repo.clone, 'show', 'tarvix/inspect:.tarvix/architecture.md')).toContain(
      '`GET /invoices (src/billing/invoices.ts)`',
    );
    const branches = await json(`${host.url}/projects/${projectId}/branches`);
    expect((branches.body.branches as { name: string }[]).map((b) => b.name)).toContain('tarvix/inspect');
    const business = await cloud.call<{ proposedMd: string }[]>(
      'GET',
      `/proposals?layerId=${layerOf(product, 'business')}&status=pending`,
    );
    expect(business[0]?.proposedMd).toContain('A small shop for handmade goods.');
  });

  it('reconciles a feature branch against its technical layer', async () => {
    expect(await post(`/projects/${projectId}/nodes/${product.id}/reconcile`)).toEqual({
      status: 409,
      body: { error: 'not_a_feature' },
    });
    expect(await post(`/projects/${projectId}/nodes/${feature.id}/reconcile`)).toEqual({
      status: 409,
      body: { error: 'no_branch' },
    });
    sh(repo.clone, 'checkout', '-q', '-b', 'feature/links');
    commitFile(repo.clone, 'src/links.ts', 'export function createLink() {}\n');
    sh(repo.clone, 'checkout', '-q', 'main');
    await post(`/projects/${projectId}/nodes/${feature.id}/link`, { branch: 'feature/links' });
    const technical = layerOf(feature, 'technical');
    await saveDraft(cloud, technical, '# Links\n\n`src/links.ts` exports `createLink` and `revokeLink`.\n');
    const started = await post(`/projects/${projectId}/nodes/${feature.id}/reconcile`);
    expect((await done(started.body.id)).done).toEqual({ type: 'done', status: 'succeeded' });
    const cards = await cloud.call<{ title: string }[]>('GET', `/cards?layerId=${technical}`);
    expect(cards.map((card) => card.title)).toEqual([
      '`revokeLink` is in the spec but not in the code on feature/links',
    ]);
  });
});
