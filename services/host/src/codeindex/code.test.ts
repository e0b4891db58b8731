import { describe, expect, it } from 'vitest';
import { parseCodeFile, parseColumns } from './code';
import { findMentions, impactSlug, prototypeScreen, specNode, specSlug } from './maps';

describe('code heuristics', () => {
  it.each([
    [
      'db/schema.sql',
      'CREATE TABLE IF NOT EXISTS "invoices" (\n  id serial PRIMARY KEY\n);',
      ['table:invoices', 1],
    ],
    ['db/m.sql', '-- x\ncreate table public.users (id int);', ['table:users', 2]],
    [
      'src/Invoice.tsx',
      'import x from "y";\nexport function InvoiceList({ items, onPick }: P) {}',
      ['component:InvoiceList', 2],
    ],
    ['src/Badge.tsx', 'export const Badge = ({ tone }: P) => null;', ['component:Badge', 1]],
    ['src/api.ts', "\n\nrouter.post('/invoices/:id/send', handler);", ['endpoint:post/invoices/:id/send', 3]],
  ])('%s declares %j', (path, text, [id, line]) => {
    expect(parseCodeFile(path, text).find((e) => e.id === id)).toMatchObject({ line, source: 'code' });
  });

  it('finds modules in sources but not in tests, and components only in JSX files', () => {
    expect(parseCodeFile('src/a.ts', 'export function Big() {}').map((e) => e.id)).toEqual(['module:src/a']);
    expect(parseCodeFile('src/a.test.ts', '')).toEqual([]);
    expect(parseCodeFile('README.md', "app.get('/x')")).toEqual([]);
  });

  it('reads column constraints and references', () => {
    const columns = parseColumns(
      'id uuid, customer_id int NOT NULL REFERENCES customers(id), total numeric(10, 2) DEFAULT 0, code text UNIQUE, PRIMARY KEY (id)',
    );
    expect(columns).toEqual([
      {
        name: 'id',
        type: 'uuid',
        pk: true,
        notNull: false,
        unique: false,
        hasDefault: false,
        references: null,
      },
      {
        name: 'customer_id',
        type: 'int',
        pk: false,
        notNull: true,
        unique: false,
        hasDefault: false,
        references: 'table:customers.id',
      },
      {
        name: 'total',
        type: 'numeric(10,2)',
        pk: false,
        notNull: false,
        unique: false,
        hasDefault: true,
        references: null,
      },
      {
        name: 'code',
        type: 'text',
        pk: false,
        notNull: false,
        unique: true,
        hasDefault: false,
        references: null,
      },
    ]);
  });
});

describe('design-document paths and mentions', () => {
  it.each([
    [prototypeScreen, '.tarvix/prototypes/reminder-settings/index.html', 'screen:reminder-settings'],
    [prototypeScreen, '.tarvix/prototypes/a/b/index.html', null],
    [specSlug, '.tarvix/specs/payment-links/business.md', 'payment-links'],
    [specSlug, '.tarvix/specs/Bad_Slug/business.md', null],
    [impactSlug, '.tarvix/specs/payment-links/impact.yaml', 'payment-links'],
    [impactSlug, '.tarvix/specs/payment-links/x/impact.yaml', null],
  ])('%o(%s) = %s', (fn, path, expected) => {
    expect(fn(path)).toBe(expected);
  });

  it('finds every typed id on a line, without trailing punctuation', () => {
    const found = findMentions('a.md', 'intro\nUses table:invoices and endpoint:post/invoices.');
    expect(found.map(([id, ref]) => [id, ref.line])).toEqual([
      ['table:invoices', 2],
      ['endpoint:post/invoices', 2],
    ]);
  });
});

describe('spec folders', () => {
  const path = '.tarvix/specs/billing/business.md';
  it.each([
    [
      'an epic record',
      'id: e1\ntitle: Billing\nstatus: building\nfeatures: [links]\n',
      null,
      { id: 'epic:billing', title: 'Billing' },
    ],
    [
      'a feature record',
      null,
      'id: f1\ntitle: Links\nstatus: ready\n',
      { id: 'feature:billing', title: 'Links', detail: { status: 'ready', epic: null, branch: null } },
    ],
    ['no record', null, null, { id: 'feature:billing', title: 'billing' }],
    ['an unreadable epic record', ': [', null, { id: 'feature:billing' }],
  ])('with %s', (_name, epic, feature, expected) => {
    expect(specNode('billing', path, epic, feature)).toMatchObject({ ...expected, source: 'tarvix', path });
  });
});
