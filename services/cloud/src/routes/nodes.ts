import { Id, NewNodeBody, SetImpactBody, UpdateNodeBody } from '@tarvix/client/model';
import { Hono } from 'hono';
import { z } from 'zod';
import { projectOfMember, requireMember } from '../access';
import { type Caller, change, type Services } from '../context';
import { readBody, readQuery } from '../http/body';
import type { AppEnv } from '../http/env';
import { badRequest, conflict, notFound } from '../http/errors';
import { isBranchName } from '../rules/git';
import { checkStatusMove, parentAllowed } from '../rules/nodes';
import { insertNode, type NodeRow, nodeById, nodeDetail, nodesListingJson } from '../store/nodes';

const NodesQuery = z.object({ projectId: Id });

export function nodeOfMember(services: Services, caller: Caller, nodeId: string): NodeRow {
  const node = nodeById(services, nodeId);
  if (!node) throw notFound();
  requireMember(services, caller, node.project_id);
  return node;
}

export function nodeRoutes(services: Services): Hono<AppEnv> {
  const app = new Hono<AppEnv>();

  app.get('/nodes', (c) => {
    const { projectId } = readQuery(c, NodesQuery);
    projectOfMember(services, c.get('caller'), projectId);
    return c.body(nodesListingJson(services, projectId), 200, { 'content-type': 'application/json' });
  });

  app.post('/nodes', async (c) => {
    const caller = c.get('caller');
    const body = await readBody(c, NewNodeBody);
    projectOfMember(services, caller, body.projectId);
    const id = change(services, (notices) => {
      const parent = body.parentId === null ? undefined : nodeById(services, body.parentId);
      if (!parent || parent.project_id !== body.projectId || !parentAllowed(body.kind, parent.kind)) {
        throw badRequest('invalid_parent');
      }
      const taken = services.sql
        .get('SELECT 1 FROM nodes WHERE project_id = ? AND slug = ?')
        .get(body.projectId, body.slug);
      if (taken) throw conflict('slug_taken');
      const nodeId = insertNode(services, { ...body, parentId: parent.id });
      notices.add(body.projectId, { entity: 'node', id: nodeId });
      return nodeId;
    });
    return c.json({ id }, 201);
  });

  app.get('/nodes/:id', (c) => {
    const node = nodeOfMember(services, c.get('caller'), c.req.param('id'));
    return c.json(nodeDetail(services, node));
  });

  // The branch is applied before the status, so one request may link a branch and start building.
  app.patch('/nodes/:id', async (c) => {
    const caller = c.get('caller');
    const node = nodeOfMember(services, caller, c.req.param('id'));
    const body = await readBody(c, UpdateNodeBody);
    change(services, (notices) => {
      const current = nodeById(services, node.id) ?? node;
      const branch = body.branch === undefined ? current.branch : body.branch?.trim() || null;
      if (branch !== null && branch !== current.branch && !isBranchName(branch))
        throw badRequest('invalid_branch');
      if (body.status !== undefined) {
        const { unsigned } = services.sql
          .get("SELECT COUNT(*) AS unsigned FROM layers WHERE node_id = ? AND state <> 'signed_off'")
          .get(node.id) as { unsigned: number };
        const refusal = checkStatusMove(current.status, body.status, {
          kind: current.kind,
          branch,
          allLayersSignedOff: unsigned === 0,
        });
        if (refusal) throw conflict(refusal);
      }
      services.sql
        .get('UPDATE nodes SET title = ?, status = ?, branch = ? WHERE id = ?')
        .run(body.title ?? current.title, body.status ?? current.status, branch, node.id);
      notices.add(node.project_id, { entity: 'node', id: node.id });
    });
    return c.json({ ok: true });
  });

  app.put('/nodes/:id/impact', async (c) => {
    const caller = c.get('caller');
    const node = nodeOfMember(services, caller, c.req.param('id'));
    const { impact } = await readBody(c, SetImpactBody);
    if (node.kind !== 'feature') throw conflict('impact_on_features_only');
    change(services, (notices) => {
      services.sql.get('UPDATE nodes SET impact = ? WHERE id = ?').run(JSON.stringify(impact), node.id);
      notices.add(node.project_id, { entity: 'node', id: node.id });
    });
    return c.json({ ok: true });
  });

  return app;
}
