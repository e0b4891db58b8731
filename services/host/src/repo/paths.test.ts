import { describe, expect, it } from 'vitest';
import { confine, isSafeRepoPath } from './paths';

describe('repository paths', () => {
  it.each(['.tarvix/specs/a/business.md', 'a/b.c'])('accepts %s', (path) => {
    expect(isSafeRepoPath(path)).toBe(true);
    expect(confine('/repo', path)).toBe(`/repo/${path}`);
  });

  it.each(['', '../x', 'a/../../x', '/etc/passwd', 'a//b', './a', '.git/config', 'a/.GIT/x', 'a\\b', 'a\0b'])(
    'refuses %j',
    (path) => {
      expect(isSafeRepoPath(path)).toBe(false);
      expect(confine('/repo', path)).toBeNull();
    },
  );
});
