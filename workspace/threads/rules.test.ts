import type { RunEvent, RunStream } from '@tarvix/client/cache';
import type { Member } from '@tarvix/client/model';
import { describe, expect, it } from 'vitest';
import {
  agentLine,
  answerStart,
  asksAgent,
  authorLabel,
  canSend,
  localDateTime,
  resolveItems,
} from './rules';

const members: Member[] = [
  { id: 'u1', name: 'Ada', email: 'ada@x.test', roles: ['po'], isAdmin: false, invited: false },
];
const stream = (events: RunEvent[], end: RunStream['end'] = null): RunStream => ({ events, end });

describe('agent mentions ask the agent', () => {
  it.each([
    ['@UX-agent please look', true],
    ['Ask @agent.', true],
    ['(@technical-agent)', true],
    ['plain message', false],
    ['see a@agent', false],
    ['mail@@agent', false],
    ['x_@agent', false],
    ['9@agent', false],
    ['@agents are busy', false],
  ])('%j → %s', (text, asks) => {
    expect(asksAgent(text)).toBe(asks);
  });
});

describe('sending', () => {
  it.each([
    ['hello', false, true],
    ['  \n ', false, false],
    ['', false, false],
    ['hello', true, false],
  ])('%j pending=%s → %s', (text, pending, ok) => {
    expect(canSend(text, pending)).toBe(ok);
  });
});

describe('message header', () => {
  it.each([
    [{ authorId: 'u1', agentRunId: null }, 'Ada'],
    [{ authorId: 'u-gone', agentRunId: null }, 'unknown'],
    [{ authorId: null, agentRunId: null }, 'unknown'],
    [{ authorId: 'u1', agentRunId: 'run-1' }, 'agent'],
  ])('%j → %s', (message, label) => {
    expect(authorLabel(message, members)).toBe(label);
  });

  it('shows a time stamp in local time, and one that does not parse as it came', () => {
    const stamp = '2026-03-04T05:06:07Z';
    expect(localDateTime(stamp)).toBe(new Date(stamp).toLocaleString());
    expect(localDateTime('yesterday')).toBe('yesterday');
  });
});

describe('answer form start', () => {
  const message = (body: string, agentRunId: string | null) => ({
    id: body,
    authorId: 'u1',
    agentRunId,
    body,
    createdAt: '2026-01-01T00:00:00Z',
  });
  it.each([
    [[message('first', null), message('the agent says', 'run-1')], 'the agent says'],
    [[message('only', null)], 'only'],
    [[], ''],
  ])('%#', (messages, start) => {
    expect(answerStart({ messages })).toBe(start);
  });
});

describe('agent progress line', () => {
  it.each<[string | undefined, RunStream, ReturnType<typeof agentLine>]>([
    [undefined, stream([]), null],
    ['r1', stream([]), { kind: 'replying' }],
    [
      'r1',
      stream([
        { type: 'status', text: 'reading' },
        { type: 'text', text: 'Hi' },
      ]),
      { kind: 'replying' },
    ],
    [
      'r1',
      stream([{ type: 'done', status: 'failed', error: 'model overloaded' }], 'done'),
      { kind: 'failed', error: 'model overloaded' },
    ],
    ['r1', stream([{ type: 'done', status: 'failed', error: null }], 'done'), { kind: 'failed', error: '' }],
    ['r1', stream([{ type: 'done', status: 'cancelled' }], 'done'), null],
    ['r1', stream([{ type: 'done', status: 'succeeded' }], 'done'), null],
    ['r1', stream([{ type: 'done', status: 'unknown' }], 'done'), null],
    ['r1', stream([{ type: 'status', text: 'reading' }], 'cut'), null],
  ])('run %s, %j', (runId, events, line) => {
    expect(agentLine(runId, events)).toEqual(line);
  });
});

describe('resolve menu', () => {
  const labels = (items: ReturnType<typeof resolveItems>) =>
    items.map((item) => `${item.label}${item.disabled ? ' (disabled)' : ''}`);
  it.each([
    ['card', false, ['Resolve', 'Resolve into answer…', 'Resolve into diff proposal (agent)']],
    ['card', true, ['Resolve', 'Resolve into answer…', 'Resolve into diff proposal (agent) (disabled)']],
    ['layer', false, ['Resolve', 'Resolve into diff proposal (agent)']],
    ['node', true, ['Resolve', 'Resolve into diff proposal (agent) (disabled)']],
  ] as const)('%s thread, replying=%s', (targetType, replying, shown) => {
    expect(labels(resolveItems(targetType, replying))).toEqual(shown);
  });
});
