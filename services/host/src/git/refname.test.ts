import { describe, expect, it } from 'vitest';
import { isValidBranchName } from './refname';

describe('isValidBranchName', () => {
  it.each(['main', 'tarvix/signoff-payments-technical', 'feature/a.b', 'v1.2-rc'])('accepts %s', (name) => {
    expect(isValidBranchName(name)).toBe(true);
  });

  it.each([
    '',
    '-x',
    '--upload-pack=evil',
    'a..b',
    'a b',
    'a~1',
    'a^',
    'a:b',
    'a?',
    'a*',
    'a[',
    'a\\b',
    '/a',
    'a/',
    'a//b',
    'a.',
    '.a',
    'a/.b',
    'a.lock',
    'a/b.lock/c',
    '@',
    'a@{1}',
    'HEAD',
    'a\u0001',
  ])('refuses %j', (name) => {
    expect(isValidBranchName(name)).toBe(false);
  });
});
