import { randomUUID } from 'node:crypto';
import {
  Id,
  NewMessageBody,
  NewThreadBody,
  ResolveThreadBody,
  ThreadAnswerBody,
  ThreadTargetType,
} from '@tarvix/client/model';
import { Hono } from 'hono';
import { z } from 'zod';
import { projectOfMember, requireMember } from '../access';
import { type Caller, change, type Notices, type Services } from '../context';
import { readBody, readQuery } from '../http/body';
import type { AppEnv } from '../http/env';
import { conflict, notFound } from '../http/errors';
import { cardOfMember, insertAnswer, isClosed } from '../store/cards';
import { requireRunOfProject } from '../store/runs';

const ThreadsQuery = z.object({
  projectId: Id,
  targetType: ThreadTargetType.optional(),
  targetId: Id.optional(),
});

interface ThreadRow {
  id: string;
  project_id: string;
  target_type: string;
  target_id: string;
  created_by: string;
  created_at: string;
  resolved_at: string | null;
}

interface MessageRow {
  id: string;
  thread_id: string;
  author_id: string | null;
  agent_run_id: string | null;
  body: string;
  created_at: string;
}

function threadRecords(services: Services, threads: ThreadRow[]) {
  return threads.map((t) => {
    const messages = services.sql
      .get('SELECT * FROM thread_messages WHERE thread_id = ? ORDER BY rowid')
      .all(t.id) as MessageRow[];
    return {
      id: t.id,
      projectId: t.project_id,
      targetType: t.target_type,
      targetId: t.target_id,
      createdBy: t.created_by,
      createdAt: t.created_at,
      resolvedAt: t.resolved_at,
      messages: messages.map((m) => ({
        id: m.id,
        authorId: m.author_id,
        agentRunId: m.agent_run_id,
        body: m.body,
        createdAt: m.created_at,
      })),
    };
  });
}

function threadOfMember(services: Services, caller: Caller, id: string): ThreadRow {
  const thread = services.sql.get('SELECT * FROM threads WHERE id = ?').get(id) as ThreadRow | undefined;
  if (!thread) throw notFound();
  requireMember(services, caller, thread.project_id);
  return thread;
}

const TARGET_TABLES = { node: 'nodes', layer: 'layers', card: 'cards' } as const;

/** A thread hangs on a record of its own project; artefacts are paths in the repository and are not checked. */
function requireTarget(
  services: Services,
  projectId: string,
  type: z.infer<typeof ThreadTargetType>,
  id: string,
) {
  if (type === 'artefact') return;
  const sql = {
    nodes: 'SELECT project_id FROM nodes WHERE id = ?',
    layers: 'SELECT project_id FROM layers WHERE id = ?',
    cards: 'SELECT project_id FROM cards WHERE id = ?',
  }[TARGET_TABLES[type]];
  const row = services.sql.get(sql).get(id) as { project_id: string } | undefined;
  if (!row || row.project_id !== projectId) throw notFound();
}

function addMessage(
  services: Services,
  thread: ThreadRow,
  message: { authorId: string; agentRunId: string | null; body: string },
): string {
  const id = randomUUID();
  services.sql
    .get(
      'INSERT INTO thread_messages (id, thread_id, author_id, agent_run_id, body, created_at) VALUES (?, ?, ?, ?, ?, ?)',
    )
    .run(id, thread.id, message.authorId, message.agentRunId, message.body, services.now().toISOString());
  return id;
}

const threadNotice = (notices: Notices, thread: ThreadRow) =>
  notices.add(thread.project_id, { entity: 'thread', id: thread.id });

export function threadRoutes(services: Services): Hono<AppEnv> {
  const app = new Hono<AppEnv>();

  app.get('/threads', (c) => {
    const query = readQuery(c, ThreadsQuery);
    projectOfMember(services, c.get('caller'), query.projectId);
    const rows = (
      query.targetType !== undefined && query.targetId !== undefined
        ? services.sql
            .get(
              'SELECT * FROM threads WHERE project_id = ? AND target_type = ? AND target_id = ? ORDER BY rowid',
            )
            .all(query.projectId, query.targetType, query.targetId)
        : services.sql.get('SELECT * FROM threads WHERE project_id = ? ORDER BY rowid').all(query.projectId)
    ) as ThreadRow[];
    return c.json(threadRecords(services, rows));
  });

  app.get('/threads/:id', (c) => {
    const thread = threadOfMember(services, c.get('caller'), c.req.param('id'));
    return c.json(threadRecords(services, [thread])[0]);
  });

  app.post('/threads', async (c) => {
    const caller = c.get('caller');
    const body = await readBody(c, NewThreadBody);
    projectOfMember(services, caller, body.projectId);
    const id = change(services, (notices) => {
      requireTarget(services, body.projectId, body.targetType, body.targetId);
      const thread: ThreadRow = {
        id: randomUUID(),
        project_id: body.projectId,
        target_type: body.targetType,
        target_id: body.targetId,
        created_by: caller.id,
        created_at: services.now().toISOString(),
        resolved_at: null,
      };
      services.sql
        .get(
          `INSERT INTO threads (id, project_id, target_type, target_id, created_by, created_at)
           VALUES (?, ?, ?, ?, ?, ?)`,
        )
        .run(
          thread.id,
          thread.project_id,
          thread.target_type,
          thread.target_id,
          caller.id,
          thread.created_at,
        );
      addMessage(services, thread, { authorId: caller.id, agentRunId: null, body: body.body });
      threadNotice(notices, thread);
      return thread.id;
    });
    return c.json({ id }, 201);
  });

  app.post('/threads/:id/messages', async (c) => {
    const caller = c.get('caller');
    const thread = threadOfMember(services, caller, c.req.param('id'));
    const body = await readBody(c, NewMessageBody);
    const id = change(services, (notices) => {
      if (body.agentRunId !== null) requireRunOfProject(services, body.agentRunId, thread.project_id);
      const messageId = addMessage(services, thread, { authorId: caller.id, ...body });
      threadNotice(notices, thread);
      return messageId;
    });
    return c.json({ ok: true, id }, 201);
  });

  // The text becomes an answer of the thread's card, and the thread is resolved, in one change.
  app.post('/threads/:id/answer', async (c) => {
    const caller = c.get('caller');
    const thread = threadOfMember(services, caller, c.req.param('id'));
    const { body } = await readBody(c, ThreadAnswerBody);
    change(services, (notices) => {
      if (thread.target_type !== 'card') throw conflict('thread_not_on_card');
      const card = cardOfMember(services, caller, thread.target_id);
      if (isClosed(card)) throw conflict('card_closed');
      insertAnswer(services, card, caller.id, body, randomUUID());
      services.sql
        .get('UPDATE threads SET resolved_at = COALESCE(resolved_at, ?) WHERE id = ?')
        .run(services.now().toISOString(), thread.id);
      notices.add(card.project_id, { entity: 'card', id: card.id, layerId: card.layer_id });
      threadNotice(notices, thread);
    });
    return c.json({ ok: true });
  });

  app.post('/threads/:id/resolve', async (c) => {
    const caller = c.get('caller');
    const thread = threadOfMember(services, caller, c.req.param('id'));
    const { resolved } = await readBody(c, ResolveThreadBody);
    change(services, (notices) => {
      services.sql
        .get('UPDATE threads SET resolved_at = CASE WHEN ? THEN COALESCE(resolved_at, ?) END WHERE id = ?')
        .run(resolved ? 1 : 0, services.now().toISOString(), thread.id);
      threadNotice(notices, thread);
    });
    return c.json({ ok: true });
  });

  return app;
}
