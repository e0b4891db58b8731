import { symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { commitFile, repoWithOrigin, sh, tempDir, write } from './git-fixture';
import { json, startHost, type TestHost } from './host-fixture';

let host: TestHost;
let clone: string;
const project = 'p-index';

beforeAll(async () => {
  host = await startHost();
  ({ clone } = repoWithOrigin());
  write(
    clone,
    'db/schema.sql',
    'CREATE TABLE invoices (\n  id uuid PRIMARY KEY,\n  total int NOT NULL\n);\n',
  );
  write(clone, 'src/InvoiceList.tsx', 'export function InvoiceList({ items }: P) {\n  return null;\n}\n');
  write(clone, 'src/Page.tsx', 'export const Page = () => <InvoiceList items={[]} />;\n');
  write(clone, 'src/api.ts', "app.get('/invoices', list);\n");
  write(
    clone,
    '.tarvix/maps/capabilities.yaml',
    'domains:\n  - id: billing\n    title: Billing\n    capabilities:\n      - id: capability:invoicing\n        title: Invoicing\n',
  );
  write(
    clone,
    '.tarvix/maps/journeys.yaml',
    'personas:\n  - id: persona:owner\n    title: Owner\nscreens: []\n',
  );
  write(clone, '.tarvix/prototypes/invoice-list/index.html', '<h1>Invoices</h1>\n');
  write(clone, '.tarvix/specs/payment-links/technical.md', '# Tech\n\nStores links in table:invoices.\n');
  write(
    clone,
    '.tarvix/specs/payment-links/impact.yaml',
    'entities:\n  - id: table:invoices\n    state: existing\n',
  );
  sh(clone, 'add', '.');
  sh(clone, 'commit', '-q', '-m', 'app');
  expect(
    (await json(`${host.url}/config/projects/${project}`, { method: 'PUT', body: { repoPath: clone } }))
      .status,
  ).toBe(200);
});
afterAll(() => host.close());

describe('the code index', () => {
  it('indexes code and design documents with counts, refs and builtAt', async () => {
    const { status, body } = await json(`${host.url}/projects/${project}/entities`);
    expect(status).toBe(200);
    const entities = body.entities as Array<{ id: string; refs: number; detail: Record<string, unknown> }>;
    const byId = new Map(entities.map((e) => [e.id, e]));
    expect([...byId.keys()]).toEqual(
      expect.arrayContaining([
        'table:invoices',
        'component:InvoiceList',
        'endpoint:get/invoices',
        'module:src/api',
        'capability:invoicing',
        'persona:owner',
        'screen:invoice-list',
        'feature:payment-links',
      ]),
    );
    expect(byId.get('table:invoices')?.refs).toBe(1);
    expect(byId.get('component:InvoiceList')?.detail.usedIn).toEqual(['src/Page.tsx']);
    expect(byId.get('screen:invoice-list')?.detail.prototype).toBe(
      '.tarvix/prototypes/invoice-list/index.html',
    );
    expect(body.counts).toMatchObject({ table: 1, component: 2, endpoint: 1, capability: 1 });
    expect(Number.isNaN(Date.parse(String(body.builtAt)))).toBe(false);
  });

  it('details one entity with its features, mentions and source', async () => {
    const { status, body } = await json(`${host.url}/projects/${project}/entity?id=table:invoices`);
    expect(status).toBe(200);
    expect(body).toMatchObject({
      features: [{ feature: 'feature:payment-links', state: 'existing' }],
      refs: [
        {
          path: '.tarvix/specs/payment-links/technical.md',
          line: 3,
          text: 'Stores links in table:invoices.',
        },
      ],
      snippet: { startLine: 1 },
    });
    expect((body.snippet as { text: string }).text).toContain('total int NOT NULL');
  });

  it('keeps the index until HEAD moves or a re-index is asked for', async () => {
    const first = (await json(`${host.url}/projects/${project}/entities`)).body.builtAt;
    write(clone, 'db/more.sql', 'CREATE TABLE customers (id int);\n');
    sh(clone, 'add', '.');
    expect((await json(`${host.url}/projects/${project}/entities`)).body.builtAt).toBe(first);
    sh(clone, 'commit', '-q', '-m', 'more');
    const moved = await json(`${host.url}/projects/${project}/entities`);
    expect(moved.body.builtAt).not.toBe(first);
    expect((moved.body.counts as Record<string, number>).table).toBe(2);
    expect((await json(`${host.url}/projects/${project}/reindex`, { method: 'POST' })).status).toBe(200);
    expect((await json(`${host.url}/projects/${project}/entities`)).body.builtAt).not.toBe(
      moved.body.builtAt,
    );
  });

  it('serves prototypes from inside the checkout only', async () => {
    const outside = join(tempDir(), 'secret.html');
    writeFileSync(outside, 'secret');
    symlinkSync(outside, join(clone, 'link.html'));
    commitFile(clone, 'notes.txt', 'plain\n');
    const get = (path: string) =>
      json(`${host.url}/projects/${project}/prototype?path=${encodeURIComponent(path)}`);
    expect((await get('.tarvix/prototypes/invoice-list/index.html')).body).toEqual({
      kind: 'html',
      content: '<h1>Invoices</h1>\n',
    });
    expect((await get('notes.txt')).body).toEqual({ kind: 'text', content: 'plain\n' });
    for (const path of [
      '../secret.html',
      '/etc/passwd',
      'link.html',
      '.git/config',
      'missing.html',
      '.tarvix',
    ])
      expect((await get(path)).status, path).toBe(404);
  });

  it.each([
    ['entity without id', '/projects/p-index/entity', 400, 'invalid_id'],
    ['entity not indexed', '/projects/p-index/entity?id=table:nope', 404, 'entity_not_found'],
    ['prototype without path', '/projects/p-index/prototype', 400, 'invalid_path'],
    ['entities of an unlinked project', '/projects/other/entities', 409, 'repo_not_configured'],
  ])('refuses %s', async (_name, path, status, error) => {
    const reply = await json(`${host.url}${path}`);
    expect(reply).toEqual({ status, body: expect.objectContaining({ error }) });
  });
});
