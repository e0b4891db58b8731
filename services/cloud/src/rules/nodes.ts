import { NODE_STATUSES, type NodeKind, type NodeStatus } from '@tarvix/client/model';

/** Epics sit under the product; features under the product or an epic. */
export function parentAllowed(child: 'epic' | 'feature', parent: NodeKind): boolean {
  return child === 'epic' ? parent === 'product' : parent === 'product' || parent === 'epic';
}

export interface StatusFacts {
  kind: NodeKind;
  branch: string | null;
  allLayersSignedOff: boolean;
}

/**
 * A status moves one step forward. Leaving shaping needs every layer signed
 * off; building needs a branch to build on. The product has no status of its own.
 */
export function checkStatusMove(from: NodeStatus, to: NodeStatus, facts: StatusFacts): string | null {
  if (from === to) return null;
  if (facts.kind === 'product') return 'invalid_transition';
  if (NODE_STATUSES.indexOf(to) !== NODE_STATUSES.indexOf(from) + 1) return 'invalid_transition';
  if (to === 'ready' && !facts.allLayersSignedOff) return 'layers_not_signed_off';
  if (to === 'building' && !facts.branch) return 'no_branch';
  return null;
}
