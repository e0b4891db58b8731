import { requireMember } from '../access';
import type { Caller, Notices, Services } from '../context';
import { notFound } from '../http/errors';
import { signOffBlockers } from '../rules/blockers';
import { draftHash } from '../rules/draft';

export interface LayerRow {
  id: string;
  node_id: string;
  project_id: string;
  kind: 'business' | 'ux' | 'technical';
  position: number;
  state: 'draft' | 'needs_revisit' | 'signed_off';
  owner_id: string | null;
  draft_md: string;
  draft_rev: number;
  draft_hash: string;
  signed_off_by: string | null;
  signed_off_at: string | null;
  signed_off_commit: string | null;
  signed_off_branch: string | null;
  updated_at: string;
}

export function layerById(services: Services, id: string): LayerRow | undefined {
  return services.sql.get('SELECT * FROM layers WHERE id = ?').get(id) as LayerRow | undefined;
}

export function layerOfMember(services: Services, caller: Caller, layerId: string): LayerRow {
  const layer = layerById(services, layerId);
  if (!layer) throw notFound();
  requireMember(services, caller, layer.project_id);
  return layer;
}

/** Whoever owns the layer writes it; an unowned layer is open to every member. */
export function mayWrite(layer: LayerRow, userId: string): boolean {
  return layer.owner_id === null || layer.owner_id === userId;
}

export function blockersFor(services: Services, layer: LayerRow, userId: string): string[] {
  const count = (sql: string, ...params: unknown[]) =>
    (services.sql.get(sql).get(...params) as { n: number }).n;
  return signOffBlockers({
    ownedByOther: !mayWrite(layer, userId),
    state: layer.state,
    draftMd: layer.draft_md,
    upperUnsigned:
      count(
        "SELECT COUNT(*) AS n FROM layers WHERE node_id = ? AND position < ? AND state <> 'signed_off'",
        layer.node_id,
        layer.position,
      ) > 0,
    pendingProposals: count(
      "SELECT COUNT(*) AS n FROM proposals WHERE layer_id = ? AND status = 'pending'",
      layer.id,
    ),
    openUpwardCards: count(
      `SELECT COUNT(*) AS n FROM cards
        WHERE layer_id = ? AND origin_layer_id IS NOT NULL AND status IN ('open', 'answered')`,
      layer.id,
    ),
  });
}

export function layerRecord(services: Services, layer: LayerRow, userId: string) {
  return {
    id: layer.id,
    nodeId: layer.node_id,
    projectId: layer.project_id,
    kind: layer.kind,
    state: layer.state,
    ownerId: layer.owner_id,
    draftMd: layer.draft_md,
    draftHash: layer.draft_hash,
    signedOffCommit: layer.signed_off_commit,
    signedOffBranch: layer.signed_off_branch,
    signedOffBy: layer.signed_off_by,
    signedOffAt: layer.signed_off_at,
    blocks: blockersFor(services, layer, userId),
  };
}

/** The layers below change their blockers when this one is signed off or reopened. */
export function noticeLowerLayers(services: Services, notices: Notices, layer: LayerRow): void {
  const lower = services.sql
    .get('SELECT id FROM layers WHERE node_id = ? AND position > ? ORDER BY position')
    .all(layer.node_id, layer.position) as { id: string }[];
  for (const { id } of lower) notices.add(layer.project_id, { entity: 'layer', id, nodeId: layer.node_id });
}

/** Stores a new draft text; the pack built from the old one turns stale. */
export function writeDraft(services: Services, notices: Notices, layer: LayerRow, text: string): void {
  const revision = layer.draft_rev + 1;
  services.sql
    .get('UPDATE layers SET draft_md = ?, draft_rev = ?, draft_hash = ?, updated_at = ? WHERE id = ?')
    .run(text, revision, draftHash(layer.id, revision, text), services.now().toISOString(), layer.id);
  notices.add(layer.project_id, { entity: 'layer', id: layer.id, nodeId: layer.node_id });
  if (services.sql.get('SELECT 1 FROM packs WHERE layer_id = ?').get(layer.id)) {
    notices.add(layer.project_id, { entity: 'pack', id: layer.id, layerId: layer.id });
  }
}
