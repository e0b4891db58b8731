import { describe, expect, it } from 'vitest';
import { parseLeftRight, parseRefs, parseStatusV2 } from './parse';

describe('parseStatusV2', () => {
  it('reads branch, upstream, ahead/behind and every kind of changed path', () => {
    const out = [
      '# branch.oid 1234567890abcdef1234567890abcdef12345678',
      '# branch.head feature/x',
      '# branch.upstream origin/feature/x',
      '# branch.ab +2 -5',
      '1 .M N... 100644 100644 100644 aaaa bbbb src/with space.ts',
      '2 R. N... 100644 100644 100644 aaaa bbbb R100 .tarvix/new name.md',
      '.tarvix/old.md',
      'u UU N... 100644 100644 100644 100644 a b c conflicted.txt',
      '? .tarvix/untracked.md',
      '! ignored.log',
      '',
    ].join('\0');
    expect(parseStatusV2(out)).toEqual({
      branch: 'feature/x',
      upstream: 'origin/feature/x',
      ahead: 2,
      behind: 5,
      paths: ['src/with space.ts', '.tarvix/new name.md', 'conflicted.txt', '.tarvix/untracked.md'],
    });
  });

  it('gives no branch on a detached head and zero counts without upstream', () => {
    expect(parseStatusV2('# branch.oid abc\0# branch.head (detached)\0')).toEqual({
      branch: null,
      upstream: null,
      ahead: 0,
      behind: 0,
      paths: [],
    });
  });
});

describe('other parsers', () => {
  it('reads left/right counts', () => {
    expect(parseLeftRight('3\t7\n')).toEqual({ left: 3, right: 7 });
  });

  it('reads refs whose subject holds odd characters', () => {
    const line = ['refs/heads/tarvix/a', 'abc123', '2026-01-01T10:00:00+00:00', 'Sign off: a\tb'].join('\0');
    expect(parseRefs(`${line}\n`)).toEqual([
      {
        ref: 'refs/heads/tarvix/a',
        oid: 'abc123',
        date: '2026-01-01T10:00:00+00:00',
        subject: 'Sign off: a\tb',
      },
    ]);
  });
});
