import type { CardStatus, LayerKind, NodeLayer } from '@tarvix/client/model';
import { describe, expect, it } from 'vitest';
import {
  answerLabel,
  answerProblem,
  assignPlaceholder,
  isWarm,
  newCardProblem,
  newCardsBody,
  targetChoices,
  visibleCards,
} from './rules';

const card = (id: string, status: CardStatus, rank: number) => ({ id, status, rank });
const layers = (...kinds: LayerKind[]): NodeLayer[] =>
  kinds.map((kind) => ({ id: `L-${kind}`, kind, state: 'draft' }));

describe('card list order', () => {
  const cards = [
    card('d', 'dismissed', 0),
    card('a2', 'answered', 1),
    card('o3', 'open', 3),
    card('p', 'applied', 9),
    card('o1', 'open', 1),
    card('a0', 'answered', 0),
  ];
  it.each([
    [false, ['o1', 'o3', 'a0', 'a2']],
    [true, ['o1', 'o3', 'a0', 'a2', 'p', 'd']],
  ])('with applied and dismissed shown: %s', (showClosed, ids) => {
    expect(visibleCards(cards, showClosed).map((c) => c.id)).toEqual(ids);
  });

  it('leaves the loaded list as it was', () => {
    const before = cards.map((c) => c.id);
    visibleCards(cards, true);
    expect(cards.map((c) => c.id)).toEqual(before);
  });
});

describe('target layers of a new card', () => {
  it.each<[string, NodeLayer[], LayerKind, string[]]>([
    ['business has none above', layers('business', 'ux', 'technical'), 'business', []],
    ['ux offers business', layers('business', 'ux', 'technical'), 'ux', ['on ux', '↑ upward to business']],
    [
      'technical offers both, in the node order',
      layers('business', 'ux', 'technical'),
      'technical',
      ['on technical', '↑ upward to business', '↑ upward to ux'],
    ],
    [
      'technical without ux',
      layers('business', 'technical'),
      'technical',
      ['on technical', '↑ upward to business'],
    ],
    ['ux alone has none above', layers('ux', 'technical'), 'ux', []],
  ])('%s', (_name, nodeLayers, kind, labels) => {
    const choices = targetChoices({ layers: nodeLayers }, { id: `L-${kind}`, kind });
    expect(choices.map((c) => c.label)).toEqual(labels);
    if (labels.length > 0) expect(choices[0]?.value).toBe(`L-${kind}`);
  });
});

describe('new-cards body', () => {
  const base = { layerId: 'L-ux', title: ' Why? ', body: 'line\n', role: null, loaded: 4 };
  it.each([
    ['on this layer', 'L-ux', { layerId: 'L-ux', originLayerId: null }],
    ['upward', 'L-business', { layerId: 'L-business', originLayerId: 'L-ux' }],
  ])('%s', (_name, targetId, where) => {
    expect(newCardsBody({ ...base, targetId })).toEqual({
      ...where,
      runId: null,
      cards: [{ title: ' Why? ', body: 'line\n', rank: 4, suggestedAssigneeRole: null }],
    });
  });
});

describe('texts and choices', () => {
  it.each([
    [null, 'Assign'],
    ['dev', 'Assign (dev)'],
  ] as const)('assignee placeholder for role %s', (role, text) => {
    expect(assignPlaceholder({ suggestedAssigneeRole: role })).toBe(text);
  });

  const members = [{ id: 'u1', name: 'Ana' }];
  it.each([
    ['u1', null, 'Ana'],
    ['u1', 'run-1', 'Ana · applied'],
    ['gone', null, 'someone'],
    ['gone', 'run-1', 'someone · applied'],
  ])('answer by %s applied in %s', (authorId, appliedInRunId, label) => {
    expect(answerLabel({ id: 'a', authorId, body: 'x', appliedInRunId }, members)).toBe(label);
  });

  it.each([
    [null, false],
    [{ status: 'live' }, true],
    [{ status: 'compacted' }, true],
    [{ status: 'expired' }, false],
    [{ status: 'closed' }, false],
  ] as const)('session %j is warm: %s', (session, warm) => {
    expect(isWarm(session)).toBe(warm);
  });
});

describe('lengths the services refuse', () => {
  it.each([
    ['x'.repeat(200), '', null],
    ['x'.repeat(201), '', 'The question is longer than 200 characters'],
    ['x', 'y'.repeat(4000), null],
    ['x', 'y'.repeat(4001), 'The context is longer than 4,000 characters'],
  ])('card of %#', (title, body, problem) => {
    expect(newCardProblem(title, body)).toBe(problem);
  });

  it.each([
    ['a'.repeat(8000), null],
    ['a'.repeat(8001), 'The answer is longer than 8,000 characters'],
  ])('answer %#', (text, problem) => {
    expect(answerProblem(text)).toBe(problem);
  });
});
