import { LAYER_KINDS, type Layer, type LayerKind, type Node, SLUG_PATTERN } from '@tarvix/client/model';
import { HttpError } from '../http/errors';
import type { CloudClient } from './client';

export interface Located {
  node: Node;
  layer: Layer;
}

/** A node's slug goes into branch names and paths, so it must be a slug. */
export function checkedSlug(node: Node): string {
  if (!SLUG_PATTERN.test(node.slug) || node.slug.length > 80) throw new HttpError(502, 'bad_server_reply');
  return node.slug;
}

export async function findNodeOfLayer(cloud: CloudClient, projectId: string, layerId: string): Promise<Node> {
  const node = (await cloud.nodes(projectId)).find((candidate) =>
    candidate.layers.some((l) => l.id === layerId),
  );
  if (!node) throw new HttpError(404, 'not_found');
  return node;
}

export async function locateLayer(cloud: CloudClient, projectId: string, layerId: string): Promise<Located> {
  const node = await findNodeOfLayer(cloud, projectId, layerId);
  return { node, layer: await cloud.layer(layerId) };
}

export async function nodeInProject(cloud: CloudClient, projectId: string, nodeId: string): Promise<Node> {
  const node = await cloud.node(nodeId);
  if (node.projectId !== projectId) throw new HttpError(404, 'not_found');
  return node;
}

export function layerOrder(kind: LayerKind): number {
  return LAYER_KINDS.indexOf(kind);
}

/** The node's layers from the upper to the lower. */
export function orderedLayers(node: Node): Node['layers'] {
  return [...node.layers].sort((a, b) => layerOrder(a.kind) - layerOrder(b.kind));
}
