import { randomUUID } from 'node:crypto';
import { Id, SessionChange, SessionStart, type SessionStatus } from '@tarvix/client/model';
import { Hono } from 'hono';
import { z } from 'zod';
import { requireMember } from '../access';
import { change, type Services } from '../context';
import { readBody, readQuery } from '../http/body';
import type { AppEnv } from '../http/env';
import { badRequest, notFound } from '../http/errors';
import { applySessionChange, effectiveStatus } from '../rules/sessions';
import { layerOfMember } from '../store/layers';
import { nodeOfMember } from './nodes';

const SessionsQuery = z
  .object({ nodeId: Id.optional(), layerId: Id.optional() })
  .refine((q) => q.nodeId !== undefined || q.layerId !== undefined, 'nodeId or layerId is needed');

interface SessionRow {
  id: string;
  project_id: string;
  node_id: string;
  layer_id: string;
  actor_id: string | null;
  harness: string;
  harness_session_id: string;
  status: SessionStatus;
  seen_hashes: string;
  summary: string | null;
  ttl_ms: number;
  auto_compact: number;
  created_at: string;
  expires_at: string;
}

export function sessionRoutes(services: Services): Hono<AppEnv> {
  const app = new Hono<AppEnv>();

  const record = (s: SessionRow) => ({
    id: s.id,
    projectId: s.project_id,
    nodeId: s.node_id,
    layerId: s.layer_id,
    actorId: s.actor_id,
    status: effectiveStatus(s.status, s.expires_at, services.now()),
    expiresAt: s.expires_at,
    ttlMs: s.ttl_ms,
    autoCompact: s.auto_compact === 1,
    harness: s.harness,
    harnessSessionId: s.harness_session_id,
    seenHashes: JSON.parse(s.seen_hashes) as Record<string, string>,
    summary: s.summary,
    createdAt: s.created_at,
  });

  // Newest first.
  app.get('/sessions', (c) => {
    const caller = c.get('caller');
    const query = readQuery(c, SessionsQuery);
    let rows: SessionRow[];
    if (query.layerId !== undefined) {
      const layer = layerOfMember(services, caller, query.layerId);
      if (query.nodeId !== undefined && query.nodeId !== layer.node_id) return c.json([]);
      rows = services.sql
        .get('SELECT * FROM sessions WHERE layer_id = ? ORDER BY rowid DESC')
        .all(layer.id) as SessionRow[];
    } else {
      const node = nodeOfMember(services, caller, query.nodeId ?? '');
      rows = services.sql
        .get('SELECT * FROM sessions WHERE node_id = ? ORDER BY rowid DESC')
        .all(node.id) as SessionRow[];
    }
    return c.json(rows.map(record));
  });

  // A new session ends the layer's earlier warm one.
  app.post('/sessions', async (c) => {
    const caller = c.get('caller');
    const body = await readBody(c, SessionStart);
    const layer = layerOfMember(services, caller, body.layerId);
    const id = change(services, (notices) => {
      const now = services.now();
      const warm = services.sql
        .get("SELECT id FROM sessions WHERE layer_id = ? AND status IN ('live', 'compacted')")
        .all(layer.id) as { id: string }[];
      for (const { id: old } of warm) {
        services.sql.get("UPDATE sessions SET status = 'closed' WHERE id = ?").run(old);
        notices.add(layer.project_id, {
          entity: 'session',
          id: old,
          nodeId: layer.node_id,
          layerId: layer.id,
        });
      }
      const sessionId = randomUUID();
      services.sql
        .get(
          `INSERT INTO sessions (id, project_id, node_id, layer_id, actor_id, harness, harness_session_id, status,
                                 seen_hashes, ttl_ms, auto_compact, created_at, expires_at)
           VALUES (?, ?, ?, ?, ?, ?, ?, 'live', ?, ?, ?, ?, ?)`,
        )
        .run(
          sessionId,
          layer.project_id,
          layer.node_id,
          layer.id,
          caller.id,
          body.harness,
          body.harnessSessionId,
          JSON.stringify(body.seenHashes),
          body.ttlMs,
          body.autoCompact ? 1 : 0,
          now.toISOString(),
          new Date(now.getTime() + body.ttlMs).toISOString(),
        );
      notices.add(layer.project_id, {
        entity: 'session',
        id: sessionId,
        nodeId: layer.node_id,
        layerId: layer.id,
      });
      return sessionId;
    });
    return c.json({ id }, 201);
  });

  app.patch('/sessions/:id', async (c) => {
    const caller = c.get('caller');
    const session = services.sql.get('SELECT * FROM sessions WHERE id = ?').get(c.req.param('id')) as
      | SessionRow
      | undefined;
    if (!session) throw notFound();
    requireMember(services, caller, session.project_id);
    const body = await readBody(c, SessionChange);
    if (Object.keys(body).length === 0)
      throw badRequest('invalid_request', { violations: [{ path: '', message: 'Nothing to change' }] });
    change(services, (notices) => {
      const next = applySessionChange(
        { status: session.status, ttlMs: session.ttl_ms, expiresAt: session.expires_at },
        body,
        services.now(),
      );
      services.sql
        .get(
          `UPDATE sessions SET status = ?, ttl_ms = ?, expires_at = ?, seen_hashes = ?, summary = ?, auto_compact = ?
            WHERE id = ?`,
        )
        .run(
          next.status,
          next.ttlMs,
          next.expiresAt,
          body.seenHashes === undefined ? session.seen_hashes : JSON.stringify(body.seenHashes),
          body.summary === undefined ? session.summary : body.summary,
          body.autoCompact === undefined ? session.auto_compact : body.autoCompact ? 1 : 0,
          session.id,
        );
      notices.add(session.project_id, {
        entity: 'session',
        id: session.id,
        nodeId: session.node_id,
        layerId: session.layer_id,
      });
    });
    return c.json({ ok: true });
  });

  return app;
}
