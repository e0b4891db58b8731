import type { Layer, Node, Pack, Run } from '@tarvix/client/model';
import { localDateTime } from './labels';

export function isBusy(runs: readonly Pick<Run, 'status'>[], startPending: boolean): boolean {
  return startPending || runs.some((run) => run.status === 'running');
}

export interface PackButton {
  label: string;
  tooltip: string;
}

export function packButton(pack: Pick<Pack, 'builtAt' | 'stale'> | null | undefined): PackButton {
  if (!pack) return { label: 'Build pack', tooltip: 'Write a briefing so future sessions start cheaply' };
  return {
    label: pack.stale ? 'Pack stale · rebuild' : 'Rebuild pack',
    tooltip: `Briefing built ${localDateTime(pack.builtAt)}`,
  };
}

/** The branch to reconcile against, or null when Reconcile is not offered. */
export function reconcileBranch(
  node: Pick<Node, 'kind' | 'branch'>,
  layer: Pick<Layer, 'kind'>,
  repoConfigured: boolean,
): string | null {
  if (!repoConfigured || node.kind !== 'feature' || layer.kind !== 'technical') return null;
  return node.branch ? node.branch : null;
}

export function reconcileTooltip(branch: string): string {
  return `Compare the code on ${branch} with the spec and raise cards for deviations`;
}

export function applyLabel(answered: number): string {
  return `Apply ${answered} answer${answered === 1 ? '' : 's'}`;
}
