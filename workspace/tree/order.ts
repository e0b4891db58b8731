import type { NodeKind } from '@tarvix/client/model';

export type NodeKindName = NodeKind;

export interface TreeNode {
  id: string;
  parentId: string | null;
  kind: NodeKindName;
  title: string;
}

export interface TreeRow<N extends TreeNode> {
  node: N;
  depth: number;
}

const kindRank: Record<NodeKindName, number> = { product: 0, epic: 1, feature: 2 };

// Siblings: epics before features, then by title in the user's locale.
export function compareSiblings(a: TreeNode, b: TreeNode, collator = new Intl.Collator()): number {
  return kindRank[a.kind] - kindRank[b.kind] || collator.compare(a.title, b.title);
}

// Depth-first rows of the tree. A node is drawn once even if the data holds a
// parent cycle, so a broken reply cannot hang the navigation column.
export function treeRows<N extends TreeNode>(nodes: readonly N[]): TreeRow<N>[] {
  const collator = new Intl.Collator();
  const children = new Map<string | null, N[]>();
  for (const node of nodes) {
    const list = children.get(node.parentId) ?? [];
    list.push(node);
    children.set(node.parentId, list);
  }
  for (const list of children.values()) list.sort((a, b) => compareSiblings(a, b, collator));

  const rows: TreeRow<N>[] = [];
  const seen = new Set<string>();
  const walk = (parentId: string | null, depth: number) => {
    for (const node of children.get(parentId) ?? []) {
      if (seen.has(node.id)) continue;
      seen.add(node.id);
      rows.push({ node, depth });
      walk(node.id, depth + 1);
    }
  };
  walk(null, 0);
  return rows;
}

export function rowIndent(depth: number): string {
  return `${Number((0.5 + 0.9 * depth).toFixed(2))}rem`;
}
