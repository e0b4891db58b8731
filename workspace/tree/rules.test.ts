import { describe, expect, it } from 'vitest';
import { branchToSave } from './branch';
import { layerDotTooltip, showsStatusBadge } from './look';
import { canCreate, effectiveSlug, parentOptions, possibleParents } from './newNode';
import { rowIndent, type TreeNode, treeRows } from './order';
import { impactSelected, nodeTabs, selectedLayer, tabRoute } from './page';
import { deriveSlug } from './slug';

describe('deriveSlug', () => {
  it.each([
    ['Invoice reminders (beta)!', 'invoice-reminders-beta'],
    ['?!…', ''],
    ['  Über café -- 2024 ', 'ber-caf-2024'],
    ['ALL CAPS', 'all-caps'],
  ])('%j gives %j', (title, slug) => {
    expect(deriveSlug(title)).toBe(slug);
  });

  it('cuts at 80 characters and drops a separator left at the end', () => {
    const title = `${'a'.repeat(79)} tail`;
    const slug = deriveSlug(title);
    expect(slug).toBe('a'.repeat(79));
    expect(deriveSlug('b'.repeat(100))).toHaveLength(80);
  });
});

describe('effectiveSlug', () => {
  it('follows the title until the slug is edited, even when emptied', () => {
    expect(effectiveSlug('Payment links', { edited: false, typed: '' })).toBe('payment-links');
    expect(effectiveSlug('Payment links', { edited: true, typed: '' })).toBe('');
    expect(effectiveSlug('Other', { edited: true, typed: 'My_Slug' })).toBe('My_Slug');
  });

  it('enables Create only with a non-blank title and no pending call', () => {
    expect(canCreate('  ', false)).toBe(false);
    expect(canCreate('x', true)).toBe(false);
    expect(canCreate('x', false)).toBe(true);
  });
});

const node = (id: string, parentId: string | null, kind: TreeNode['kind'], title: string): TreeNode => ({
  id,
  parentId,
  kind,
  title,
});

describe('treeRows', () => {
  it('draws depth first with epics before features and titles in order', () => {
    const nodes = [
      node('f2', 'p', 'feature', 'beta'),
      node('e2', 'p', 'epic', 'Zeta'),
      node('f1', 'p', 'feature', 'Alpha'),
      node('e1', 'p', 'epic', 'billing'),
      node('f3', 'e1', 'feature', 'Reminders'),
      node('p', null, 'product', 'Shop'),
    ];
    expect(treeRows(nodes).map((row) => [row.node.id, row.depth])).toEqual([
      ['p', 0],
      ['e1', 1],
      ['f3', 2],
      ['e2', 1],
      ['f1', 1],
      ['f2', 1],
    ]);
  });

  it('survives a parent cycle without repeating rows', () => {
    const rows = treeRows([
      node('p', null, 'product', 'P'),
      node('a', 'b', 'epic', 'A'),
      node('b', 'a', 'epic', 'B'),
    ]);
    expect(rows.map((row) => row.node.id)).toEqual(['p']);
  });

  it.each([
    [0, '0.5rem'],
    [1, '1.4rem'],
    [3, '3.2rem'],
  ])('indents depth %i by %s', (depth, indent) => {
    expect(rowIndent(depth)).toBe(indent);
  });
});

describe('new node parents', () => {
  const nodes = [
    node('p', null, 'product', 'Shop'),
    node('e', 'p', 'epic', 'Billing'),
    node('f', 'e', 'feature', 'Links'),
  ];
  it('offers product and epics for a feature, only the product for an epic', () => {
    const parents = possibleParents(nodes);
    expect(parents.map((n) => n.id)).toEqual(['p', 'e']);
    expect(parentOptions('feature', parents).map((n) => n.id)).toEqual(['p', 'e']);
    expect(parentOptions('epic', parents).map((n) => n.id)).toEqual(['p']);
  });
});

describe('badges and dots', () => {
  it.each([
    ['product', 'ready', false],
    ['epic', 'shaping', false],
    ['feature', 'ready', true],
    ['epic', 'shipped', true],
  ] as const)('%s in %s shows a badge: %s', (kind, status, shown) => {
    expect(showsStatusBadge({ kind, status })).toBe(shown);
  });

  it('names the layer and its state code in the tooltip', () => {
    expect(layerDotTooltip({ kind: 'ux', state: 'needs_revisit' })).toBe('ux: needs_revisit');
  });
});

describe('node page', () => {
  const feature = {
    kind: 'feature',
    layers: [{ kind: 'technical' as const }, { kind: 'business' as const }],
  };
  it('orders layer tabs upper to lower and adds impact for features', () => {
    expect(nodeTabs(feature)).toEqual(['business', 'technical', 'impact']);
    expect(nodeTabs({ kind: 'epic', layers: [{ kind: 'ux' }] })).toEqual(['ux']);
  });

  it('falls back to the first layer when the route names a missing one', () => {
    expect(selectedLayer(feature, 'ux')).toBe('business');
    expect(selectedLayer(feature, 'technical')).toBe('technical');
    expect(selectedLayer(feature, undefined)).toBe('business');
  });

  it('selects impact only for features', () => {
    expect(impactSelected(feature, 'impact')).toBe(true);
    expect(impactSelected({ kind: 'epic', layers: [] }, 'impact')).toBe(false);
  });

  it('drops the focused card when switching tabs', () => {
    expect(tabRoute('n1', 'ux')).toEqual({ view: 'node', nodeId: 'n1', layer: 'ux' });
    expect(tabRoute('n1', 'impact')).toEqual({ view: 'node', nodeId: 'n1', tab: 'impact' });
  });
});

describe('branchToSave', () => {
  it.each([
    [null, { save: false }],
    ['', { save: true, branch: null }],
    ['   ', { save: true, branch: null }],
    ['  feat/x ', { save: true, branch: 'feat/x' }],
  ])('typed %j saves %j', (typed, result) => {
    expect(branchToSave(typed)).toEqual(result);
  });
});
