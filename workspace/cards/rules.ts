import type {
  Card,
  CardAnswer,
  CardStatus,
  LayerKind,
  Member,
  Node,
  Role,
  Session,
} from '@tarvix/client/model';
import { LAYER_KINDS, ROLES } from '@tarvix/client/model';

const STATUS_ORDER: Record<CardStatus, number> = { open: 0, answered: 1, applied: 2, dismissed: 3 };

/** Applied and dismissed cards take no more answers. */
export function isClosed(card: Pick<Card, 'status'>): boolean {
  return card.status === 'applied' || card.status === 'dismissed';
}

/** The cards the list shows, in its order: by status, then by rank. */
export function visibleCards<C extends Pick<Card, 'status' | 'rank'>>(
  cards: readonly C[],
  showClosed: boolean,
): C[] {
  return cards
    .filter((card) => showClosed || !isClosed(card))
    .sort((a, b) => STATUS_ORDER[a.status] - STATUS_ORDER[b.status] || a.rank - b.rank);
}

export function showClosedLabel(showClosed: boolean): string {
  return showClosed ? 'Hide applied & dismissed' : 'Show applied & dismissed';
}

export const NO_CARDS = 'No open cards. Shaping runs will add question cards here.';

export interface Choice<V extends string = string> {
  value: V;
  label: string;
}

export const roleChoices: Choice<Role>[] = ROLES.map((role) => ({ value: role, label: `for ${role}` }));

const rank = (kind: LayerKind) => LAYER_KINDS.indexOf(kind);

/**
 * Where a new card may go from this layer: the layer itself, then every layer
 * of the node above it, in the node's order. Empty when there is no layer
 * above, so the form shows no target selector.
 */
export function targetChoices(node: Pick<Node, 'layers'>, layer: { id: string; kind: LayerKind }): Choice[] {
  const above = node.layers.filter((l) => l.id !== layer.id && rank(l.kind) < rank(layer.kind));
  if (above.length === 0) return [];
  return [
    { value: layer.id, label: `on ${layer.kind}` },
    ...above.map((l) => ({ value: l.id, label: `↑ upward to ${l.kind}` })),
  ];
}

export const isBlank = (text: string) => text.trim() === '';

const TITLE_MAX = 200;
const CARD_BODY_MAX = 4000;
const ANSWER_MAX = 8000;

const tooLong = (what: string, max: number) =>
  `The ${what} is longer than ${max.toLocaleString('en')} characters`;

/** Why the service would refuse this new card, in words; null when it is well formed. */
export function newCardProblem(title: string, body: string): string | null {
  if (title.length > TITLE_MAX) return tooLong('question', TITLE_MAX);
  if (body.length > CARD_BODY_MAX) return tooLong('context', CARD_BODY_MAX);
  return null;
}

export function answerProblem(text: string): string | null {
  return text.length > ANSWER_MAX ? tooLong('answer', ANSWER_MAX) : null;
}

export interface NewCardChoice {
  /** This layer, where the form is used. */
  layerId: string;
  /** The layer the card goes to: this one, or one above it. */
  targetId: string;
  title: string;
  body: string;
  role: Role | null;
  /** The number of cards of this layer as loaded, all statuses. */
  loaded: number;
}

/** The body of the new-cards call: one card; an upward card names this layer as its origin. */
export function newCardsBody(choice: NewCardChoice) {
  const upward = choice.targetId !== choice.layerId;
  return {
    layerId: choice.targetId,
    originLayerId: upward ? choice.layerId : null,
    runId: null,
    cards: [
      {
        title: choice.title,
        body: choice.body,
        rank: choice.loaded,
        suggestedAssigneeRole: choice.role,
      },
    ],
  };
}

export function assignPlaceholder(card: Pick<Card, 'suggestedAssigneeRole'>): string {
  return card.suggestedAssigneeRole ? `Assign (${card.suggestedAssigneeRole})` : 'Assign';
}

/** The author's name, " · applied" once a run applied the answer. */
export function answerLabel(answer: CardAnswer, members: readonly Pick<Member, 'id' | 'name'>[]): string {
  const name = members.find((m) => m.id === answer.authorId)?.name ?? 'someone';
  return answer.appliedInRunId ? `${name} · applied` : name;
}

/** A warm session takes each answer at once. */
export function isWarm(session: Pick<Session, 'status'> | null | undefined): boolean {
  return session?.status === 'live' || session?.status === 'compacted';
}

export const ANSWER_QUEUED = 'Answer queued: an agent run is in progress on this layer';
