import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type NodeRecord, seedProject, startCloud, type TestCloud } from './cloud-fixture';
import { repoWithOrigin, sh, write } from './git-fixture';
import { json, startHost, type TestHost } from './host-fixture';

let cloud: TestCloud;
let host: TestHost;
let projectId: string;
let feature: NodeRecord;
let product: NodeRecord;
let clone: string;

const auth = () => ({ authorization: `Bearer ${cloud.token}`, 'x-tarvix-server': cloud.url });
const get = (path: string) => json(`${host.url}${path}`, { headers: auth() });

beforeAll(async () => {
  cloud = await startCloud();
  host = await startHost();
  ({ projectId, feature, product } = await seedProject(cloud, 'Map'));
  ({ clone } = repoWithOrigin());
  write(clone, 'db/schema.sql', 'CREATE TABLE invoices (id int);\n');
  write(
    clone,
    '.tarvix/maps/capabilities.yaml',
    'domains:\n  - id: billing\n    title: Billing\n    capabilities:\n      - id: invoicing\n        title: Invoicing\n        status: live\n',
  );
  write(
    clone,
    '.tarvix/maps/journeys.yaml',
    'personas:\n  - id: owner\n    title: Owner\njourneys:\n  - id: pay\n    persona: owner\n    steps: [open, pay]\nscreens:\n  - id: screen:checkout\n    title: Checkout\n    states: [empty, paid]\n',
  );
  write(clone, '.tarvix/prototypes/checkout/index.html', '<p>pay</p>\n');
  write(clone, '.tarvix/specs/payment-links/technical.md', 'Uses table:invoices and screen:checkout.\n');
  write(
    clone,
    '.tarvix/specs/payment-links/impact.yaml',
    'capabilities:\n  - id: capability:links\n    state: planned\nentities:\n  - id: table:invoices\n    state: existing\n  - id: table:payments\n    state: existing\n',
  );
  sh(clone, 'add', '.');
  sh(clone, 'commit', '-q', '-m', 'maps');
  await json(`${host.url}/config/projects/${projectId}`, { method: 'PUT', body: { repoPath: clone } });
});
afterAll(async () => {
  await host.close();
  cloud.stop();
});

describe('the map', () => {
  it('joins the capability map, the journeys, the screens and the features of the cloud server', async () => {
    const { status, body } = await get(`/projects/${projectId}/map`);
    expect(status).toBe(200);
    expect(body).toMatchObject({
      domains: [
        {
          id: 'billing',
          title: 'Billing',
          capabilities: [{ id: 'capability:invoicing', status: 'live', features: [] }],
        },
      ],
      unmapped: ['capability:links'],
      features: [
        {
          id: feature.id,
          slug: 'payment-links',
          status: 'shaping',
          capabilities: [{ id: 'capability:links' }],
        },
      ],
      journeys: {
        personas: [{ id: 'persona:owner', title: 'Owner' }],
        journeys: [{ id: 'pay', persona: 'persona:owner', steps: ['open', 'pay'] }],
      },
      screens: [
        {
          id: 'screen:checkout',
          title: 'Checkout',
          detail: { prototype: '.tarvix/prototypes/checkout/index.html', states: ['empty', 'paid'] },
        },
      ],
    });
  });
});

describe('a feature impact', () => {
  it('resolves the committed impact against the index, flags mismatches and suggests mentioned ids', async () => {
    const { status, body } = await get(`/projects/${projectId}/nodes/${feature.id}/impact`);
    expect(status).toBe(200);
    expect(body).toMatchObject({
      source: 'committed',
      indexed: true,
      suggestions: [{ id: 'screen:checkout' }],
    });
    expect(body.resolved).toEqual([
      { id: 'capability:links', section: 'capabilities', state: 'planned', resolved: 'planned' },
      {
        id: 'table:invoices',
        section: 'entities',
        state: 'existing',
        resolved: 'existing',
        entity: { path: 'db/schema.sql', line: 1, detail: { columns: expect.any(Array) } },
      },
      {
        id: 'table:payments',
        section: 'entities',
        state: 'existing',
        resolved: 'planned',
        mismatch: 'missing',
      },
    ]);
  });

  it('prefers the draft kept on the cloud server', async () => {
    const impact = {
      capabilities: [],
      screens: [],
      entities: [{ id: 'table:invoices', state: 'planned' }],
      features: [],
    };
    await cloud.call('PUT', `/nodes/${feature.id}/impact`, { impact });
    const { body } = await get(`/projects/${projectId}/nodes/${feature.id}/impact`);
    expect(body).toMatchObject({
      source: 'draft',
      impact,
      resolved: [{ id: 'table:invoices', mismatch: 'exists' }],
    });
  });

  it.each([
    ['the product', () => product.id, auth, 409, 'impact_on_features_only'],
    ['no credentials', () => feature.id, () => ({}), 401, 'unauthorized'],
  ])('refuses %s', async (_name, nodeId, headers, status, error) => {
    const reply = await json(`${host.url}/projects/${projectId}/nodes/${nodeId()}/impact`, {
      headers: headers(),
    });
    expect(reply).toEqual({ status, body: expect.objectContaining({ error }) });
  });
});

describe('reconciling refs', () => {
  it('marks planned refs that now exist and raises one card per ref the code lacks, once', async () => {
    const impact = {
      capabilities: [],
      screens: [],
      entities: [
        { id: 'table:invoices', state: 'planned' },
        { id: 'table:payments', state: 'existing' },
      ],
      features: [],
    };
    await cloud.call('PUT', `/nodes/${feature.id}/impact`, { impact });
    const post = () =>
      json(`${host.url}/projects/${projectId}/reconcile-refs`, { method: 'POST', headers: auth() });
    const first = await post();
    expect(first.status).toBe(200);
    expect(first.body).toMatchObject({
      entities: expect.any(Number),
      updated: [{ nodeId: feature.id, ids: ['table:invoices'] }],
      cards: [{ nodeId: feature.id, id: 'table:payments' }],
    });
    const node = await cloud.call<{ impact: { entities: Array<{ id: string; state: string }> } }>(
      'GET',
      `/nodes/${feature.id}`,
    );
    expect(node.impact.entities).toEqual([
      { id: 'table:invoices', state: 'existing' },
      { id: 'table:payments', state: 'existing' },
    ]);
    expect((await post()).body).toMatchObject({ updated: [], cards: [] });
  });
});

describe('the implementation brief', () => {
  it('lists where each impact ref lives and carries the committed layers', async () => {
    const { status, body } = await get(`/projects/${projectId}/brief?feature=payment-links`);
    expect(status).toBe(200);
    const markdown = String(body.markdown);
    expect(markdown).toContain('# Implementation brief: Payment links');
    expect(markdown).toContain('- `table:invoices` (existing): db/schema.sql:1\n');
    expect(markdown).toContain(
      '- `table:payments` (existing): not in the code yet — declared existing but missing from the code',
    );
    expect(markdown).toContain('## Technical layer\n\nUses table:invoices and screen:checkout.');
  });

  it.each([
    ['a malformed slug', '../x', 400, 'invalid_feature'],
    ['an unknown feature', 'nope', 404, 'node_not_found'],
  ])('refuses %s', async (_name, slug, status, error) => {
    const reply = await get(`/projects/${projectId}/brief?feature=${encodeURIComponent(slug)}`);
    expect(reply).toEqual({ status, body: expect.objectContaining({ error }) });
  });
});
