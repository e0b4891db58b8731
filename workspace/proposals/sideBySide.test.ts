import { describe, expect, it } from 'vitest';
import { type Row, sideBySide, sideBySideRows, wholeTextRuns } from './sideBySide';

// Compact row notation: '=x' same, '-x' removed, '+x' added, '.' pad.
function show(rows: Row[]): string[] {
  return rows.map((r) =>
    r.kind === 'pad' ? '.' : `${{ same: '=', removed: '-', added: '+' }[r.kind]}${r.text}`,
  );
}

describe('side-by-side line diff', () => {
  it.each([
    { name: 'identical texts', before: 'a\nb\n', after: 'a\nb\n', left: ['=a', '=b'], right: ['=a', '=b'] },
    { name: 'both empty', before: '', after: '', left: [], right: [] },
    { name: 'empty draft', before: '', after: 'x\ny\n', left: ['.', '.'], right: ['+x', '+y'] },
    {
      name: 'two lines replaced by three',
      before: 'a\nb\nc\nz\n',
      after: 'a\nB\nC\nD\nz\n',
      left: ['=a', '-b', '-c', '.', '=z'],
      right: ['=a', '+B', '+C', '+D', '=z'],
    },
    {
      name: 'a missing final line break',
      before: 'a\nb',
      after: 'a\nb\n',
      left: ['=a', '-b'],
      right: ['=a', '+b'],
    },
    {
      name: 'CRLF against LF: every line differs, the CR stays on the line',
      before: 'a\r\nb\r\n',
      after: 'a\nb\n',
      left: ['-a\r', '-b\r'],
      right: ['+a', '+b'],
    },
    {
      name: 'CRLF on both sides',
      before: 'a\r\nb\r\n',
      after: 'a\r\nc\r\n',
      left: ['=a\r', '-b\r'],
      right: ['=a\r', '+c\r'],
    },
    {
      name: 'removed alone',
      before: 'a\nb\nc\n',
      after: 'a\nc\n',
      left: ['=a', '-b', '=c'],
      right: ['=a', '.', '=c'],
    },
    {
      name: 'added alone',
      before: 'a\nc\n',
      after: 'a\nb\nc\n',
      left: ['=a', '.', '=c'],
      right: ['=a', '+b', '=c'],
    },
    {
      name: 'blank lines are rows',
      before: 'a\n\nb\n',
      after: 'a\n\nb\n',
      left: ['=a', '=', '=b'],
      right: ['=a', '=', '=b'],
    },
  ])('$name', ({ before, after, left, right }) => {
    const rows = sideBySide(before, after);
    expect(show(rows.left)).toEqual(left);
    expect(show(rows.right)).toEqual(right);
  });

  it('falls back to the whole text as replaced, keeping equal column lengths', () => {
    const rows = sideBySideRows(wholeTextRuns('a\nb\n', 'c\n'));
    expect(show(rows.left)).toEqual(['-a', '-b']);
    expect(show(rows.right)).toEqual(['+c', '.']);
    expect(wholeTextRuns('same', 'same')).toEqual([{ kind: 'same', text: 'same' }]);
    expect(wholeTextRuns('', '')).toEqual([]);
  });

  it('keeps every line of both texts in order, also when the diff gives up early', () => {
    const before = Array.from({ length: 600 }, (_, i) => `old line ${i}`).join('\n');
    const after = Array.from({ length: 600 }, (_, i) => `new line ${i * 7}`).join('\n');
    for (const timeout of [1, 10_000]) {
      const rows = sideBySide(before, after, timeout);
      expect(rows.left).toHaveLength(rows.right.length);
      const text = (side: Row[]) =>
        side
          .filter((r) => r.kind !== 'pad')
          .map((r) => r.text)
          .join('\n');
      expect(text(rows.left)).toBe(before);
      expect(text(rows.right)).toBe(after);
    }
  });
});
