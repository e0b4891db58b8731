import { randomUUID } from 'node:crypto';
import { AnswerCardBody, AppliedCards, Id, NewCardsBody, SetAssigneeBody } from '@tarvix/client/model';
import { Hono } from 'hono';
import { z } from 'zod';
import { membership, projectOfMember } from '../access';
import { change, type Notices, type Services } from '../context';
import { readBody, readQuery } from '../http/body';
import type { AppEnv } from '../http/env';
import { badRequest, conflict } from '../http/errors';
import {
  type CardRow,
  cardOfMember,
  cardRecord,
  cardWithAnswers,
  insertAnswer,
  isClosed,
} from '../store/cards';
import { layerById, layerOfMember } from '../store/layers';
import { requireRunOfProject } from '../store/runs';

const CardsQuery = z.object({ layerId: Id });
const InboxQuery = z.object({ projectId: Id });

const cardNotice = (notices: Notices, card: Pick<CardRow, 'id' | 'project_id' | 'layer_id'>) =>
  notices.add(card.project_id, { entity: 'card', id: card.id, layerId: card.layer_id });

interface InboxRow {
  id: string;
  title: string;
  node_id: string;
  node_title: string;
  layer_kind: string;
}

const INBOX_SELECT = `SELECT c.id, c.title, n.id AS node_id, n.title AS node_title, l.kind AS layer_kind
  FROM cards c JOIN layers l ON l.id = c.layer_id JOIN nodes n ON n.id = l.node_id`;

export function cardRoutes(services: Services): Hono<AppEnv> {
  const app = new Hono<AppEnv>();

  app.get('/cards', (c) => {
    const layer = layerOfMember(services, c.get('caller'), readQuery(c, CardsQuery).layerId);
    const rows = services.sql
      .get('SELECT * FROM cards WHERE layer_id = ? ORDER BY rank, rowid')
      .all(layer.id) as CardRow[];
    return c.json(rows.map(cardRecord));
  });

  // Open cards assigned to the caller, and answered cards waiting on layers the caller owns.
  app.get('/cards/inbox', (c) => {
    const caller = c.get('caller');
    const { projectId } = readQuery(c, InboxQuery);
    projectOfMember(services, caller, projectId);
    const item = (r: InboxRow) => ({
      id: r.id,
      title: r.title,
      nodeId: r.node_id,
      nodeTitle: r.node_title,
      layerKind: r.layer_kind,
    });
    const assigned = services.sql
      .get(
        `${INBOX_SELECT} WHERE c.project_id = ? AND c.assignee_id = ? AND c.status = 'open' ORDER BY c.rowid`,
      )
      .all(projectId, caller.id) as InboxRow[];
    const pendingApply = services.sql
      .get(
        `${INBOX_SELECT} WHERE c.project_id = ? AND l.owner_id = ? AND c.status = 'answered' ORDER BY c.rowid`,
      )
      .all(projectId, caller.id) as InboxRow[];
    return c.json({ assigned: assigned.map(item), pendingApply: pendingApply.map(item) });
  });

  app.post('/cards', async (c) => {
    const caller = c.get('caller');
    const body = await readBody(c, NewCardsBody);
    const layer = layerOfMember(services, caller, body.layerId);
    const ids = change(services, (notices) => {
      if (body.originLayerId !== null) {
        // An upward card comes from a lower layer of the same node.
        const origin = layerById(services, body.originLayerId);
        if (!origin || origin.node_id !== layer.node_id || origin.position <= layer.position) {
          throw badRequest('invalid_upward_origin');
        }
      }
      if (body.runId !== null) requireRunOfProject(services, body.runId, layer.project_id);
      return body.cards.map((card) => {
        const id = randomUUID();
        services.sql
          .get(
            `INSERT INTO cards (id, layer_id, project_id, origin_layer_id, run_id, title, body, status, rank,
                                suggested_assignee_role, created_by, created_at)
             VALUES (?, ?, ?, ?, ?, ?, ?, 'open', ?, ?, ?, ?)`,
          )
          .run(
            id,
            layer.id,
            layer.project_id,
            body.originLayerId,
            body.runId,
            card.title,
            card.body,
            card.rank,
            card.suggestedAssigneeRole,
            caller.id,
            services.now().toISOString(),
          );
        cardNotice(notices, { id, project_id: layer.project_id, layer_id: layer.id });
        return id;
      });
    });
    return c.json({ ok: true, ids }, 201);
  });

  // Cards an apply run used: they become applied and their answers name the run.
  app.post('/cards/applied', async (c) => {
    const caller = c.get('caller');
    const body = await readBody(c, AppliedCards);
    change(services, (notices) => {
      const cards = body.cardIds.map((id) => cardOfMember(services, caller, id));
      for (const card of cards) {
        requireRunOfProject(services, body.runId, card.project_id);
        if (card.status === 'dismissed') throw conflict('card_closed');
        services.sql.get("UPDATE cards SET status = 'applied' WHERE id = ?").run(card.id);
        services.sql
          .get(
            'UPDATE card_answers SET applied_in_run_id = ? WHERE card_id = ? AND applied_in_run_id IS NULL',
          )
          .run(body.runId, card.id);
        cardNotice(notices, card);
      }
    });
    return c.json({ ok: true });
  });

  app.get('/cards/:id', (c) => {
    const card = cardOfMember(services, c.get('caller'), c.req.param('id'));
    return c.json(cardWithAnswers(services, card));
  });

  app.post('/cards/:id/answer', async (c) => {
    const caller = c.get('caller');
    const card = cardOfMember(services, caller, c.req.param('id'));
    const { body } = await readBody(c, AnswerCardBody);
    const id = change(services, (notices) => {
      const current = cardOfMember(services, caller, card.id);
      if (isClosed(current)) throw conflict('card_closed');
      const answerId = randomUUID();
      insertAnswer(services, current, caller.id, body, answerId);
      cardNotice(notices, current);
      return answerId;
    });
    return c.json({ ok: true, id }, 201);
  });

  app.put('/cards/:id/assignee', async (c) => {
    const caller = c.get('caller');
    const card = cardOfMember(services, caller, c.req.param('id'));
    const { assigneeId } = await readBody(c, SetAssigneeBody);
    change(services, (notices) => {
      if (isClosed(cardOfMember(services, caller, card.id))) throw conflict('card_closed');
      if (assigneeId !== null && !membership(services, card.project_id, assigneeId)) {
        throw badRequest('assignee_not_a_member');
      }
      services.sql.get('UPDATE cards SET assignee_id = ? WHERE id = ?').run(assigneeId, card.id);
      cardNotice(notices, card);
    });
    return c.json({ ok: true });
  });

  app.post('/cards/:id/dismiss', (c) => {
    const caller = c.get('caller');
    const card = cardOfMember(services, caller, c.req.param('id'));
    change(services, (notices) => {
      if (isClosed(cardOfMember(services, caller, card.id))) throw conflict('card_closed');
      services.sql.get("UPDATE cards SET status = 'dismissed' WHERE id = ?").run(card.id);
      cardNotice(notices, card);
    });
    return c.json({ ok: true });
  });

  return app;
}
