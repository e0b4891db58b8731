import { randomUUID } from 'node:crypto';
import { LAYER_KINDS } from '@tarvix/client/model';
import type { Services } from '../context';
import { draftHash } from '../rules/draft';

export interface NodeRow {
  id: string;
  project_id: string;
  parent_id: string | null;
  kind: 'product' | 'epic' | 'feature';
  slug: string;
  title: string;
  status: 'shaping' | 'ready' | 'building' | 'shipped';
  branch: string | null;
  impact: string | null;
  created_at: string;
}

interface NodeLayerRow {
  id: string;
  node_id: string;
  kind: string;
  state: string;
}

/** Every node is shaped in all three layers. */
export function insertNode(
  services: Services,
  node: { projectId: string; parentId: string | null; kind: NodeRow['kind']; slug: string; title: string },
): string {
  const id = randomUUID();
  const now = services.now().toISOString();
  services.sql
    .get(
      `INSERT INTO nodes (id, project_id, parent_id, kind, slug, title, status, created_at)
       VALUES (?, ?, ?, ?, ?, ?, 'shaping', ?)`,
    )
    .run(id, node.projectId, node.parentId, node.kind, node.slug, node.title, now);
  LAYER_KINDS.forEach((kind, position) => {
    const layerId = randomUUID();
    services.sql
      .get(
        `INSERT INTO layers (id, node_id, project_id, kind, position, draft_hash, updated_at)
         VALUES (?, ?, ?, ?, ?, ?, ?)`,
      )
      .run(layerId, id, node.projectId, kind, position, draftHash(layerId, 0, ''), now);
  });
  return id;
}

export function nodeById(services: Services, id: string): NodeRow | undefined {
  return services.sql.get('SELECT * FROM nodes WHERE id = ?').get(id) as NodeRow | undefined;
}

function nodeRecord(row: NodeRow, layers: NodeLayerRow[]) {
  return {
    id: row.id,
    projectId: row.project_id,
    parentId: row.parent_id,
    kind: row.kind,
    slug: row.slug,
    title: row.title,
    status: row.status,
    branch: row.branch,
    layers: layers.map((l) => ({ id: l.id, kind: l.kind, state: l.state })),
  };
}

/**
 * The project's nodes as JSON text, oldest first. SQLite builds the text
 * itself: a large tree then costs no row objects and no re-serialising.
 */
export function nodesListingJson(services: Services, projectId: string): string {
  const row = services.sql
    .get(
      `SELECT json_group_array(json(node) ORDER BY seq) AS list FROM (
         SELECT n.rowid AS seq,
                json_object('id', n.id, 'projectId', n.project_id, 'parentId', n.parent_id, 'kind', n.kind,
                  'slug', n.slug, 'title', n.title, 'status', n.status, 'branch', n.branch,
                  'layers', (SELECT json_group_array(json_object('id', l.id, 'kind', l.kind, 'state', l.state)
                                                     ORDER BY l.position)
                               FROM layers l WHERE l.node_id = n.id)) AS node
           FROM nodes n WHERE n.project_id = ?)`,
    )
    .get(projectId) as { list: string };
  return row.list;
}

export function nodeDetail(services: Services, row: NodeRow) {
  const layers = services.sql
    .get('SELECT id, node_id, kind, state FROM layers WHERE node_id = ? ORDER BY position')
    .all(row.id) as NodeLayerRow[];
  return {
    ...nodeRecord(row, layers),
    impact: row.impact === null ? null : (JSON.parse(row.impact) as unknown),
  };
}

/** The product's slug follows the project's name, as the UI derives slugs from titles. */
export function slugFromTitle(title: string): string {
  const slug = title
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-|-$/g, '')
    .slice(0, 80)
    .replace(/-$/, '');
  return slug === '' ? 'product' : slug;
}
