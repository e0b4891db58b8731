import { randomUUID } from 'node:crypto';
import { Id, RunStart, RunUpdate } from '@tarvix/client/model';
import { Hono } from 'hono';
import { z } from 'zod';
import { projectOfMember, requireMember } from '../access';
import { change, type Services } from '../context';
import { readBody, readQuery } from '../http/body';
import type { AppEnv } from '../http/env';
import { notFound } from '../http/errors';
import { layerById } from '../store/layers';

const RunsQuery = z.object({ projectId: Id, layerId: Id.optional() });

interface RunRow {
  id: string;
  project_id: string;
  layer_id: string | null;
  session_id: string | null;
  kind: string;
  status: string;
  harness: string;
  actor_id: string | null;
  usage: string | null;
  error: string | null;
  started_at: string;
  ended_at: string | null;
}

const runRecord = (r: RunRow) => ({
  id: r.id,
  projectId: r.project_id,
  layerId: r.layer_id,
  sessionId: r.session_id,
  kind: r.kind,
  status: r.status,
  harness: r.harness,
  actorId: r.actor_id,
  startedAt: r.started_at,
  endedAt: r.ended_at,
  usage: r.usage === null ? null : (JSON.parse(r.usage) as unknown),
  error: r.error,
});

function requireSessionOfProject(services: Services, sessionId: string, projectId: string): void {
  const row = services.sql.get('SELECT project_id FROM sessions WHERE id = ?').get(sessionId) as
    | { project_id: string }
    | undefined;
  if (!row || row.project_id !== projectId) throw notFound();
}

export function runRoutes(services: Services): Hono<AppEnv> {
  const app = new Hono<AppEnv>();

  // Newest first, so the first running run is the one in progress.
  app.get('/runs', (c) => {
    const query = readQuery(c, RunsQuery);
    projectOfMember(services, c.get('caller'), query.projectId);
    const rows = (
      query.layerId !== undefined
        ? services.sql
            .get('SELECT * FROM runs WHERE project_id = ? AND layer_id = ? ORDER BY rowid DESC')
            .all(query.projectId, query.layerId)
        : services.sql.get('SELECT * FROM runs WHERE project_id = ? ORDER BY rowid DESC').all(query.projectId)
    ) as RunRow[];
    return c.json(rows.map(runRecord));
  });

  app.post('/runs', async (c) => {
    const caller = c.get('caller');
    const body = await readBody(c, RunStart);
    projectOfMember(services, caller, body.projectId);
    const id = change(services, (notices) => {
      if (body.layerId !== null && layerById(services, body.layerId)?.project_id !== body.projectId) {
        throw notFound();
      }
      if (body.sessionId !== null) requireSessionOfProject(services, body.sessionId, body.projectId);
      const runId = randomUUID();
      services.sql
        .get(
          `INSERT INTO runs (id, project_id, layer_id, session_id, kind, status, harness, actor_id, started_at)
           VALUES (?, ?, ?, ?, ?, 'running', ?, ?, ?)`,
        )
        .run(
          runId,
          body.projectId,
          body.layerId,
          body.sessionId,
          body.kind,
          body.harness,
          caller.id,
          services.now().toISOString(),
        );
      notices.add(body.projectId, {
        entity: 'run',
        id: runId,
        ...(body.layerId ? { layerId: body.layerId } : {}),
      });
      return runId;
    });
    return c.json({ id }, 201);
  });

  // The first end a run reports is kept (a late "failed" from a restarted host must not undo it); usage may still arrive.
  app.patch('/runs/:id', async (c) => {
    const caller = c.get('caller');
    const run = services.sql.get('SELECT * FROM runs WHERE id = ?').get(c.req.param('id')) as
      | RunRow
      | undefined;
    if (!run) throw notFound();
    requireMember(services, caller, run.project_id);
    const body = await readBody(c, RunUpdate);
    change(services, (notices) => {
      if (body.sessionId) requireSessionOfProject(services, body.sessionId, run.project_id);
      const settled = run.status !== 'running';
      const status = settled ? run.status : body.status;
      const error = settled || body.error === undefined ? run.error : body.error;
      const ended = status === 'running' ? null : services.now().toISOString();
      services.sql
        .get(
          `UPDATE runs SET status = ?, session_id = ?, usage = ?, error = ?,
                  ended_at = CASE WHEN ? IS NULL THEN NULL ELSE COALESCE(ended_at, ?) END
            WHERE id = ?`,
        )
        .run(
          status,
          body.sessionId === undefined ? run.session_id : body.sessionId,
          body.usage === undefined ? run.usage : body.usage === null ? null : JSON.stringify(body.usage),
          error,
          ended,
          ended,
          run.id,
        );
      notices.add(run.project_id, {
        entity: 'run',
        id: run.id,
        ...(run.layer_id ? { layerId: run.layer_id } : {}),
      });
    });
    return c.json({ ok: true });
  });

  return app;
}
