import type { RunEvent } from '@tarvix/client/cache';
import type { Usage } from '@tarvix/client/model';
import { describe, expect, it } from 'vitest';
import { durationMs, hitRatio, localDateTime, runKindLabel, runMeta, usageCells } from './labels';
import { keepWarmValue, minutesLeft, sessionLook } from './session';
import { claimAnnouncement, endToast, firstRunning, followedView } from './strip';
import { applyLabel, isBusy, packButton, reconcileBranch } from './toolbar';

const NOW = Date.parse('2026-05-01T10:00:00Z');
const inMs = (ms: number) => new Date(NOW + ms).toISOString();

describe('run kind labels', () => {
  it.each([
    ['shape_layer', 'Shape'],
    ['apply_answers', 'Apply answers'],
    ['build_pack', 'Build pack'],
    ['thread_reply', 'Thread reply'],
    ['reconcile', 'Reconcile'],
    ['compose_brief', 'Compose brief'],
    ['inspect', 'Inspect repository'],
    ['summarise', 'summarise'],
    ['toString', 'toString'],
  ])('%s reads %s', (kind, label) => expect(runKindLabel(kind)).toBe(label));
});

describe('usage cells', () => {
  const usage = (over: Partial<Usage> = {}): Usage => ({
    input: 1200,
    output: 300,
    cacheRead: 6000,
    cacheWrite: 800,
    ...over,
  });

  it('writes counts short and judges the hit ratio', () => {
    expect(usageCells(usage())).toEqual({
      tokens: '1.2k in · 300 out',
      cache: 'cache 6.0k / 800',
      hit: '75% hit',
      goodHit: true,
      prompt: '0 ch',
    });
  });

  it.each([
    [{ input: 0, cacheRead: 0, cacheWrite: 0 }, 0, '0% hit', false],
    [{ input: 30, cacheRead: 70, cacheWrite: 0 }, 0.7, '70% hit', false],
    [{ input: 0, cacheRead: 5, cacheWrite: 0 }, 1, '100% hit', true],
    [{ input: 2, cacheRead: 1, cacheWrite: 0 }, 1 / 3, '33% hit', false],
  ])('hit ratio of %o', (counts, ratio, hit, good) => {
    expect(hitRatio(counts)).toBeCloseTo(ratio);
    expect(usageCells(usage(counts))).toMatchObject({ hit, goodHit: good });
  });

  it.each([
    [{}, '0 ch'],
    [{ promptChars: 12_345 }, '12.3k ch'],
    [{ promptChars: 999, deltaChars: 0 }, '999 ch'],
    [{ promptChars: 40_000, deltaChars: 1_500 }, 'Δ 1.5k ch'],
    [{ costUsd: 0.01234, promptChars: 500 }, '$0.012 · 500 ch'],
    [{ costUsd: 0, deltaChars: 20 }, '$0.000 · Δ 20 ch'],
  ])('prompt cell of %o is %s', (over, prompt) => expect(usageCells(usage(over)).prompt).toBe(prompt));
});

describe('run line', () => {
  const start = '2026-05-01T10:00:00.000Z';
  it.each([
    [null, null],
    ['2026-05-01T10:00:00.000Z', 0],
    ['2026-05-01T10:00:12.400Z', 12_400],
    ['not a date', null],
  ])('ended %s lasts %s ms', (end, ms) => expect(durationMs(start, end)).toBe(ms));

  it.each([
    ['Olga', null, `Olga · ${localDateTime(start)}`],
    ['Olga', '2026-05-01T10:01:05.000Z', `Olga · ${localDateTime(start)} · 65s`],
    ['Olga', '2026-05-01T10:00:12.500Z', `Olga · ${localDateTime(start)} · 13s`],
    ['Olga', '2026-05-01T10:00:00.300Z', `Olga · ${localDateTime(start)} · 0s`],
    ['Olga', '2026-05-01T10:00:00.000Z', `Olga · ${localDateTime(start)}`],
    [null, '2026-05-01T10:00:00.000Z', ` · ${localDateTime(start)}`],
  ])('%s, ended %s', (actorName, endedAt, line) =>
    expect(runMeta({ actorName, startedAt: start, endedAt })).toBe(line),
  );
});

describe('session look', () => {
  it.each([
    [30_000, 1],
    [0, 1],
    [-120_000, 1],
    [5 * 60_000 + 59_000, 5],
    [6 * 60_000, 6],
    [60 * 60_000, 60],
  ])('%i ms left shows %i minutes', (ms, m) => expect(minutesLeft(inMs(ms), NOW)).toBe(m));

  it.each([
    ['live', 30_000, 'Live · 1m', 'amber'],
    ['live', 5 * 60_000, 'Live · 5m', 'amber'],
    ['compacted', 6 * 60_000, 'Compacted · 6m', 'green'],
    ['live', 45 * 60_000, 'Live · 45m', 'green'],
    ['expired', -60_000, 'Session expired', 'grey'],
    ['closed', 45 * 60_000, 'No session', 'grey'],
  ] as const)('%s with %i ms left: %s, %s dot', (status, ms, label, dot) => {
    expect(sessionLook({ status, expiresAt: inMs(ms) }, NOW)).toMatchObject({ label, dot });
  });

  it('explains what the next run does', () => {
    const expiresAt = inMs(600_000);
    expect(sessionLook({ status: 'live', expiresAt }, NOW).explanation).toBe(
      `Cache warm until ${new Date(expiresAt).toLocaleTimeString()}. Runs on this layer reuse it.`,
    );
    expect(sessionLook({ status: 'expired', expiresAt }, NOW).explanation).toBe(
      'The next run starts a fresh session from the stored pack.',
    );
    expect(sessionLook(null, NOW)).toEqual({
      label: 'No session',
      dot: 'grey',
      explanation: 'The next run starts a session. Opening one as layer owner applies pending answers.',
    });
  });

  it.each([
    [1_800_000, '1800000'],
    [3_600_000, '3600000'],
    [7_200_000, '7200000'],
    [5_400_000, ''],
  ])('time to live %i marks %o', (ttl, value) => expect(keepWarmValue(ttl)).toBe(value));
});

describe('toolbar', () => {
  it.each([
    [[], false, false],
    [[{ status: 'succeeded' }, { status: 'failed' }], false, false],
    [[{ status: 'succeeded' }, { status: 'running' }], false, true],
    [[], true, true],
  ] as const)('runs %o with a start pending %s: busy %s', (runs, pending, busy) =>
    expect(isBusy(runs, pending)).toBe(busy),
  );

  it.each([
    [null, 'Build pack', 'Write a briefing so future sessions start cheaply'],
    [{ builtAt: '2026-05-01T09:00:00Z', stale: false }, 'Rebuild pack', 'Briefing built'],
    [{ builtAt: '2026-05-01T09:00:00Z', stale: true }, 'Pack stale · rebuild', 'Briefing built'],
  ])('pack %o', (pack, label, tooltip) => {
    const look = packButton(pack);
    expect(look.label).toBe(label);
    expect(look.tooltip).toBe(pack ? `${tooltip} ${localDateTime(pack.builtAt)}` : tooltip);
  });

  it.each([
    ['feature', 'feat/x', 'technical', true, 'feat/x'],
    ['feature', null, 'technical', true, null],
    ['feature', '', 'technical', true, null],
    ['epic', 'epic/x', 'technical', true, null],
    ['feature', 'feat/x', 'business', true, null],
    ['feature', 'feat/x', 'ux', true, null],
    ['feature', 'feat/x', 'technical', false, null],
  ] as const)('%s on %s, %s layer, repo %s: %s', (kind, branch, layerKind, repo, shown) =>
    expect(reconcileBranch({ kind, branch }, { kind: layerKind }, repo)).toBe(shown),
  );

  it.each([
    [1, 'Apply 1 answer'],
    [2, 'Apply 2 answers'],
  ])('%i answered: %s', (n, label) => expect(applyLabel(n)).toBe(label));
});

describe('run strip', () => {
  it('follows the first running run', () => {
    const runs = [
      { id: 'a', status: 'succeeded' },
      { id: 'b', status: 'running' },
      { id: 'c', status: 'running' },
    ] as const;
    expect(firstRunning(runs)?.id).toBe('b');
    expect(firstRunning([{ id: 'a', status: 'failed' }])).toBeNull();
  });

  it('joins the text and shows the latest step', () => {
    const events: RunEvent[] = [
      { type: 'status', text: 'Reading the draft' },
      { type: 'text', text: 'First\n' },
      { type: 'tool', title: 'Read business.md' },
      { type: 'text', text: 'second' },
      { type: 'output', summary: 'Raised 3 cards' },
    ];
    expect(followedView(events)).toEqual({
      done: null,
      elsewhere: false,
      text: 'First\nsecond',
      words: 'Raised 3 cards',
    });
  });

  it('keeps the first done and knows a run of another machine', () => {
    const view = followedView([
      { type: 'done', status: 'unknown' },
      { type: 'done', status: 'failed', error: 'x' },
    ]);
    expect(view.done).toEqual({ type: 'done', status: 'unknown' });
    expect(view.elsewhere).toBe(true);
  });

  it.each([
    [{ status: 'failed', error: 'model refused' }, [], 'error', 'Shape failed: model refused'],
    [{ status: 'failed' }, [], 'error', 'Shape failed: unknown error'],
    [{ status: 'failed', error: null }, [], 'error', 'Shape failed: unknown error'],
    [{ status: 'succeeded' }, [], 'success', 'Shape finished.'],
    [
      { status: 'succeeded' },
      [
        { type: 'output', summary: ' Raised 2 cards' },
        { type: 'text', text: 'ignored' },
        { type: 'output', summary: 'Wrote a proposal ' },
      ],
      'success',
      'Shape finished. Raised 2 cards Wrote a proposal',
    ],
    [{ status: 'cancelled' }, [], 'success', 'Shape finished.'],
  ] as const)('done %o', (done, outputs, kind, text) => {
    const event = { type: 'done' as const, ...done };
    expect(endToast('Shape', event, [...outputs, event] as RunEvent[])).toEqual({ kind, text });
  });

  it('announces a run once', () => {
    expect(claimAnnouncement('run-once')).toBe(true);
    expect(claimAnnouncement('run-once')).toBe(false);
    expect(claimAnnouncement('run-other')).toBe(true);
  });
});
