import type { NodeKindName } from './order';
import { deriveSlug } from './slug';

export type NewKind = 'epic' | 'feature';

interface ParentNode {
  id: string;
  kind: NodeKindName;
  title: string;
}

// Features may sit under the product or an epic; epics only under the product.
export function possibleParents<N extends ParentNode>(nodes: readonly N[]): N[] {
  return nodes.filter((node) => node.kind !== 'feature');
}

export function parentOptions<N extends ParentNode>(kind: NewKind, parents: readonly N[]): N[] {
  return kind === 'feature' ? [...parents] : parents.filter((node) => node.kind === 'product');
}

export function parentLabel(node: ParentNode): string {
  return `in ${node.title}`;
}

export function newNodeTitle(kind: NewKind): string {
  return `New ${kind}`;
}

export interface SlugField {
  edited: boolean;
  typed: string;
}

// Once the user has touched the slug field it is theirs, even when emptied.
export function effectiveSlug(title: string, field: SlugField): string {
  return field.edited ? field.typed : deriveSlug(title);
}

export function canCreate(title: string, pending: boolean): boolean {
  return title.trim() !== '' && !pending;
}
