import { LAYER_ORDER, type LayerKindName } from './look';

export type NodeTab = LayerKindName | 'impact';

interface PageNode {
  kind: string;
  layers: readonly { kind: LayerKindName }[];
}

// Layer tabs in the fixed upper-to-lower order, plus impact for features.
export function nodeTabs(node: PageNode): NodeTab[] {
  const tabs: NodeTab[] = LAYER_ORDER.filter((kind) => node.layers.some((layer) => layer.kind === kind));
  if (node.kind === 'feature') tabs.push('impact');
  return tabs;
}

// A route may name a layer this node lacks (an old link, a stale route): fall
// back to the first layer rather than showing nothing.
export function selectedLayer(node: PageNode, routeLayer: string | undefined): LayerKindName | undefined {
  const kinds = LAYER_ORDER.filter((kind) => node.layers.some((layer) => layer.kind === kind));
  return kinds.find((kind) => kind === routeLayer) ?? kinds[0];
}

export function impactSelected(node: PageNode, routeTab: string | undefined): boolean {
  return routeTab === 'impact' && node.kind === 'feature';
}

export type TabRoute =
  { view: 'node'; nodeId: string; tab: 'impact' } | { view: 'node'; nodeId: string; layer: LayerKindName };

// The focused card belongs to one layer, so it is not carried to another tab.
export function tabRoute(nodeId: string, tab: NodeTab): TabRoute {
  return tab === 'impact' ? { view: 'node', nodeId, tab: 'impact' } : { view: 'node', nodeId, layer: tab };
}
