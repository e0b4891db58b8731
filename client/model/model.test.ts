import { afterEach, describe, expect, it, vi } from 'vitest';
import { removeStore, storeKeys, writeStore } from '../cache/localStore';
import {
  AddMemberBody,
  canSignOff,
  EpicRecord,
  FeatureRecord,
  Impact,
  InviteUserBody,
  JoinProjectBody,
  mentionedAgent,
  NewCardsBody,
  NewNodeBody,
  NewProjectBody,
  NewProposalBody,
  Run,
  readAgentModel,
  SessionChange,
  SessionStart,
  subscribeAgentModel,
  UpdateMeBody,
  validate,
  writeAgentModel,
} from './index';

const card = (body = 'Why?') => ({ title: 'Question', body, rank: 0 });
const node = (slug: string) => ({ projectId: 'p', parentId: null, kind: 'feature', slug, title: 'T' });

describe('field formats', () => {
  it.each([
    ['a-b-1', true],
    ['abc', true],
    ['a'.repeat(80), true],
    ['a--b', false],
    ['-ab', false],
    ['ab-', false],
    ['Ab', false],
    ['', false],
    ['a'.repeat(81), false],
  ])('slug %j valid: %s', (slug, ok) => {
    expect(NewNodeBody.safeParse(node(slug)).success).toBe(ok);
  });

  it.each([
    ['Ann.Lee@Example.COM', 'ann.lee@example.com'],
    ["o'brien+tag@mail.example.org", "o'brien+tag@mail.example.org"],
  ])('stores e-mail %j lower-cased', (email, stored) => {
    expect(InviteUserBody.parse({ email }).email).toBe(stored);
  });

  it.each(['plain', 'a@b', 'a@-b.com', 'a.@b.com', 'a@b.c', ' a@b.com'])('refuses e-mail %j', (email) => {
    expect(InviteUserBody.safeParse({ email }).success).toBe(false);
  });

  it.each([
    ['  Ann Lee ', 'Ann Lee'],
    ['x'.repeat(100), 'x'.repeat(100)],
  ])('trims person name %j', (name, out) => {
    expect(UpdateMeBody.parse({ name }).name).toBe(out);
  });

  it.each(['   ', '', 'x'.repeat(101)])('refuses person name %j', (name) => {
    expect(UpdateMeBody.safeParse({ name }).success).toBe(false);
  });

  it('keeps titles untrimmed and counts UTF-16 code units', () => {
    expect(NewProjectBody.parse({ name: ' Spaced ' }).name).toBe(' Spaced ');
    // 100 emoji are 200 code units: the limit exactly; one more character fails.
    expect(NewProjectBody.safeParse({ name: '😀'.repeat(100) }).success).toBe(true);
    expect(NewProjectBody.safeParse({ name: `${'😀'.repeat(100)}a` }).success).toBe(false);
  });

  it('limits Markdown documents to 200,000 characters', () => {
    const body = { layerId: 'l', baseHash: 'h' };
    expect(NewProposalBody.safeParse({ ...body, proposedMd: 'x'.repeat(200_000) }).success).toBe(true);
    expect(NewProposalBody.safeParse({ ...body, proposedMd: 'x'.repeat(200_001) }).success).toBe(false);
  });
});

describe('request records', () => {
  it('applies defaults', () => {
    expect(JoinProjectBody.parse({})).toEqual({ roles: ['po'] });
    expect(NewProjectBody.parse({ name: 'P', roles: ['dev'] })).toEqual({
      name: 'P',
      roles: ['dev'],
      repoUrl: null,
    });
    expect(AddMemberBody.parse({ email: 'a@b.io', roles: ['po'] }).isAdmin).toBe(false);
    expect(NewProposalBody.parse({ layerId: 'l', baseHash: 'h', proposedMd: '' })).toMatchObject({
      runId: null,
      rationale: null,
    });
    expect(SessionStart.parse({ layerId: 'l', harness: 'x', harnessSessionId: 's' })).toMatchObject({
      seenHashes: {},
      ttlMs: 3_600_000,
      autoCompact: false,
    });
    expect(NewCardsBody.parse({ layerId: 'l', cards: [card()] }).cards[0]?.suggestedAssigneeRole).toBeNull();
  });

  it('drops fields a record does not list', () => {
    expect(SessionChange.parse({ autoCompact: true, admin: true })).toEqual({ autoCompact: true });
  });

  it.each([
    ['no cards', [], false],
    ['one card', [card()], true],
    ['twenty cards', Array.from({ length: 20 }, () => card()), true],
    ['21 cards', Array.from({ length: 21 }, () => card()), false],
    ['an empty card body', [card('')], true],
    ['a card body of 4,000 characters', [card('x'.repeat(4000))], true],
    ['a card body of 4,001 characters', [card('x'.repeat(4001))], false],
  ])('new cards with %s valid: %s', (_, cards, ok) => {
    expect(NewCardsBody.safeParse({ layerId: 'l', cards }).success).toBe(ok);
  });

  it('refuses an empty role list and the product kind', () => {
    expect(NewProjectBody.safeParse({ name: 'P', roles: [] }).success).toBe(false);
    expect(NewNodeBody.safeParse({ ...node('a'), kind: 'product' }).success).toBe(false);
  });

  it('reports every violation with its path', () => {
    const result = validate(NewCardsBody, {
      layerId: 'l',
      cards: [card(), { title: '', body: 'x', rank: -1 }],
    });
    expect(result.ok).toBe(false);
    if (result.ok) return;
    expect(result.violations.map((v) => v.path).sort()).toEqual(['cards.1.rank', 'cards.1.title']);
  });

  it('gives the normalised record when valid', () => {
    expect(validate(AddMemberBody, { email: 'A@B.io', name: ' Bo ', roles: ['dev'] })).toEqual({
      ok: true,
      value: { email: 'a@b.io', name: 'Bo', roles: ['dev'], isAdmin: false },
    });
  });
});

describe('loose records', () => {
  it('passes unlisted fields of impact items, features and epics through', () => {
    const impact = Impact.parse({ screens: [{ id: 'screen:home', state: 'planned', note: 'keep' }] });
    expect(impact).toEqual({
      capabilities: [],
      screens: [{ id: 'screen:home', state: 'planned', note: 'keep' }],
      entities: [],
      features: [],
    });
    expect(FeatureRecord.parse({ id: 'f', title: 'F', status: 'ready', extra: 1 }).extra).toBe(1);
    expect(EpicRecord.parse({ id: 'e', title: 'E', status: 'shaping', x: [1] })).toEqual({
      id: 'e',
      title: 'E',
      status: 'shaping',
      x: [1],
      features: [],
    });
  });

  it.each(['table:invoices', 'feature:payment-links', 'screen:reminder-settings'])(
    'accepts typed id %j',
    (id) => {
      expect(Impact.safeParse({ entities: [{ id }] }).success).toBe(true);
    },
  );

  it.each(['invoices', 'widget:x', 'table:'])('refuses typed id %j', (id) => {
    expect(Impact.safeParse({ entities: [{ id }] }).success).toBe(false);
  });
});

describe('records returned', () => {
  const run = {
    id: 'r',
    actorId: 'u',
    startedAt: '2026-12-17T10:00:00Z',
    endedAt: null,
    usage: null,
    error: null,
  };

  it('reads a run whose kind and status this build does not know yet', () => {
    expect(Run.parse({ ...run, kind: 'summarise', status: 'paused' })).toMatchObject({
      kind: 'summarise',
      status: 'paused',
    });
  });

  it('still refuses a run without a kind', () => {
    expect(Run.safeParse({ ...run, status: 'running' }).success).toBe(false);
  });
});

describe('canSignOff', () => {
  it.each([
    [[], false, true],
    [[], true, true],
    [['open_upward_cards'], false, false],
    [['open_upward_cards'], true, true],
    [['pending_proposals'], false, false],
    [['pending_proposals'], true, false],
    [['project_archived'], true, false],
    [['open_upward_cards', 'not_owner'], true, false],
  ])('%j with override %s gives %s', (blocks, override, expected) => {
    expect(canSignOff(blocks, override)).toBe(expected);
  });

  it('defaults the override to false', () => {
    expect(canSignOff(['open_upward_cards'])).toBe(false);
  });
});

describe('mentionedAgent', () => {
  it.each([
    ['Please check, @agent and @ux-agent', 'ux'],
    ['ask @AGENT', 'agent'],
    ['@Agent', 'agent'],
    ['@technical-agent: see above', 'technical'],
    ['(@Business-Agent)', 'business'],
    ['see a@agent', null],
    ['mail@@agent', null],
    ['mail@ux-agent', null],
    ['@agents', null],
    ['@agent_x', null],
    ['', null],
  ])('%j gives %j', (text, expected) => {
    expect(mentionedAgent(text)).toBe(expected);
  });
});

describe('agent model choice', () => {
  afterEach(() => removeStore(storeKeys.agentModel));

  it.each([
    [null, 'sonnet'],
    ['opus', 'opus'],
    ['haiku', 'haiku'],
    ['gpt', 'sonnet'],
    ['OPUS', 'sonnet'],
  ])('stored %j reads as %s', (stored, model) => {
    if (stored !== null) writeStore(storeKeys.agentModel, stored);
    expect(readAgentModel()).toBe(model);
  });

  it('stores the value before telling listeners, synchronously', () => {
    const seen: string[] = [];
    const listener = vi.fn(() => seen.push(readAgentModel()));
    const unsubscribe = subscribeAgentModel(listener);
    writeAgentModel('opus');
    expect(seen).toEqual(['opus']);
    unsubscribe();
    writeAgentModel('haiku');
    expect(listener).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem('tarvix.agentModel')).toBe('haiku');
  });
});
