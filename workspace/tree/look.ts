import {
  LAYER_KINDS,
  LAYER_STATE_LABELS,
  type LayerKind,
  type LayerState,
  NODE_STATUSES,
  type NodeStatus,
} from '@tarvix/client/model';

export type LayerKindName = LayerKind;
export type LayerStateName = LayerState;
export type NodeStatusName = NodeStatus;

export const LAYER_ORDER: readonly LayerKindName[] = LAYER_KINDS;
export const STATUSES: readonly NodeStatusName[] = NODE_STATUSES;
export const layerStateLabel = LAYER_STATE_LABELS;

export const layerStateDot: Record<LayerStateName, string> = {
  draft: 'bg-zinc-400 dark:bg-zinc-500',
  needs_revisit: 'bg-amber-500',
  signed_off: 'bg-green-600 dark:bg-green-500',
};

export const statusBadge: Record<NodeStatusName, string> = {
  shaping: 'bg-amber-100 text-amber-800 dark:bg-amber-900/50 dark:text-amber-200',
  ready: 'bg-sky-100 text-sky-800 dark:bg-sky-900/50 dark:text-sky-200',
  building: 'bg-violet-100 text-violet-800 dark:bg-violet-900/50 dark:text-violet-200',
  shipped: 'bg-green-100 text-green-800 dark:bg-green-900/50 dark:text-green-200',
};

// The product carries no status worth showing, and `shaping` is the default.
export function showsStatusBadge(node: { kind: string; status: NodeStatusName }): boolean {
  return node.kind !== 'product' && node.status !== 'shaping';
}

export function layerDotTooltip(layer: { kind: LayerKindName; state: LayerStateName }): string {
  return `${layer.kind}: ${layer.state}`;
}
