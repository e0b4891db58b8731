import { describe, expect, it } from 'vitest';
import { diffLines } from './diffLines';
import {
  branchDetail,
  canFetch,
  canMerge,
  dirtyWarning,
  localDateTime,
  mergeToast,
  originText,
  reconcileToast,
} from './text';

describe('the base branch against origin', () => {
  it.each([
    ['no origin', { remote: null, ahead: 2, behind: 1 }, ''],
    ['level with origin', { remote: 'origin', ahead: 0, behind: 0 }, ' · up to date'],
    ['behind only', { remote: 'origin', ahead: 0, behind: 3 }, ' · 3↓ 0↑ vs origin'],
    ['ahead only', { remote: 'origin', ahead: 2, behind: 0 }, ' · 0↓ 2↑ vs origin'],
    ['no status (not a git repository)', null, ''],
  ])('%s', (_case, status, text) => {
    expect(originText(status)).toBe(text);
  });

  it.each([
    [{ remote: 'origin', ahead: 0, behind: 0 }, false, true],
    [{ remote: 'origin', ahead: 0, behind: 0 }, true, false],
    [{ remote: null, ahead: 0, behind: 0 }, false, false],
    [undefined, false, false],
  ])('fetch with %j, pending %s: enabled %s', (status, pending, enabled) => {
    expect(canFetch(status, pending)).toBe(enabled);
  });
});

describe('a branch row', () => {
  const at = (date: string) => `[${date}]`;
  it.each([
    [{ ahead: 1, behind: 0 }, 'Sign off ux · 1 commit · [d]'],
    [{ ahead: 3, behind: 0 }, 'Sign off ux · 3 commits · [d]'],
    [{ ahead: 2, behind: 4 }, 'Sign off ux · 2 commits · 4 behind · [d]'],
  ])('%j', (counts, text) => {
    expect(branchDetail({ subject: 'Sign off ux', date: 'd', ...counts }, at)).toBe(text);
  });

  it('shows the date in local time, and an unreadable one as sent', () => {
    const date = '2026-12-17T10:00:00+00:00';
    expect(localDateTime(date)).toBe(new Date(date).toLocaleString());
    expect(localDateTime('yesterday')).toBe('yesterday');
  });
});

describe('merge', () => {
  it.each([
    [false, [], true],
    [true, [], false],
    [false, ['.tarvix/map.yaml'], false],
  ])('pending %s, dirty %j: enabled %s', (pending, tarvixDirty, enabled) => {
    expect(canMerge({ pending, tarvixDirty })).toBe(enabled);
  });

  it.each([
    [{ pushed: true, pushError: null }, 'Pushed to origin'],
    [{ pushed: false, pushError: 'rejected: non-fast-forward' }, 'rejected: non-fast-forward'],
    [{ pushed: false, pushError: null }, 'Not pushed: no remote'],
    [{ pushed: false, pushError: '' }, 'Not pushed: no remote'],
  ])('%j reads %s', (reply, second) => {
    expect(mergeToast('tarvix/a', 'main', reply)).toEqual({
      title: 'Merged tarvix/a into main',
      description: second,
    });
  });

  it('lists the uncommitted .tarvix paths', () => {
    expect(dirtyWarning(['.tarvix/a.md', '.tarvix/b.yaml'])).toBe(
      'Uncommitted changes in .tarvix (.tarvix/a.md, .tarvix/b.yaml). Sign-off and merge are disabled until they are committed or stashed.',
    );
  });
});

describe('reconcile refs', () => {
  it.each([
    [{ entities: 12, updated: [], cards: [] }, 'All impact refs match the code'],
    [
      { entities: 12, updated: [{ ids: ['a', 'b'] }, { ids: ['c'] }], cards: [] },
      '3 planned ref(s) now exist · 0 card(s) for missing refs',
    ],
    [
      { entities: 0, updated: [{ ids: [] }], cards: [{}, {}] },
      '0 planned ref(s) now exist · 2 card(s) for missing refs',
    ],
  ])('%j reads %s', (reply, second) => {
    expect(reconcileToast(reply)).toEqual({
      title: `Re-indexed ${reply.entities} entities`,
      description: second,
    });
  });
});

describe('diff lines', () => {
  it('marks additions, removals and headers, keeping file headers and empty lines plain', () => {
    const diff = [
      'diff --git a/x.md b/x.md',
      'index 1..2 100644',
      '--- a/x.md',
      '+++ b/x.md',
      '@@ -1,2 +1,2 @@',
      ' same',
      '-old',
      '+new',
      '',
      '+++ not a header inside a hunk? still "+++"',
      '',
    ].join('\n');
    expect(diffLines(diff).map((line) => line.kind)).toEqual([
      'meta',
      'plain',
      'plain',
      'plain',
      'meta',
      'plain',
      'removed',
      'added',
      'plain',
      'plain',
    ]);
  });

  it.each([
    ['', 0],
    ['\n', 1],
    ['+a\r\n-b\r\n', 2],
    ['+a', 1],
  ])('%j gives %i rows', (diff, rows) => {
    expect(diffLines(diff)).toHaveLength(rows);
  });
});
