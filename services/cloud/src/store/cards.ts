import { requireMember } from '../access';
import type { Caller, Services } from '../context';
import { notFound } from '../http/errors';

export interface CardRow {
  id: string;
  layer_id: string;
  project_id: string;
  origin_layer_id: string | null;
  run_id: string | null;
  title: string;
  body: string;
  status: 'open' | 'answered' | 'applied' | 'dismissed';
  rank: number;
  assignee_id: string | null;
  suggested_assignee_role: string | null;
  created_by: string;
  created_at: string;
}

interface AnswerRow {
  id: string;
  author_id: string;
  body: string;
  applied_in_run_id: string | null;
  created_at: string;
}

export const isClosed = (card: CardRow) => card.status === 'applied' || card.status === 'dismissed';

export function cardOfMember(services: Services, caller: Caller, id: string): CardRow {
  const card = services.sql.get('SELECT * FROM cards WHERE id = ?').get(id) as CardRow | undefined;
  if (!card) throw notFound();
  requireMember(services, caller, card.project_id);
  return card;
}

export function cardRecord(card: CardRow) {
  return {
    id: card.id,
    layerId: card.layer_id,
    title: card.title,
    body: card.body,
    status: card.status,
    rank: card.rank,
    originLayerId: card.origin_layer_id,
    runId: card.run_id,
    assigneeId: card.assignee_id,
    suggestedAssigneeRole: card.suggested_assignee_role,
    createdBy: card.created_by,
    createdAt: card.created_at,
  };
}

export function cardWithAnswers(services: Services, card: CardRow) {
  const answers = services.sql
    .get('SELECT * FROM card_answers WHERE card_id = ? ORDER BY rowid')
    .all(card.id) as AnswerRow[];
  return {
    ...cardRecord(card),
    answers: answers.map((a) => ({
      id: a.id,
      authorId: a.author_id,
      body: a.body,
      appliedInRunId: a.applied_in_run_id,
      createdAt: a.created_at,
    })),
  };
}

/** Adds an answer; an open card becomes answered. */
export function insertAnswer(
  services: Services,
  card: CardRow,
  authorId: string,
  body: string,
  id: string,
): void {
  services.sql
    .get('INSERT INTO card_answers (id, card_id, author_id, body, created_at) VALUES (?, ?, ?, ?, ?)')
    .run(id, card.id, authorId, body, services.now().toISOString());
  services.sql.get("UPDATE cards SET status = 'answered' WHERE id = ?").run(card.id);
}
