import { describe, expect, it } from 'vitest';
import { cn } from './cn';

describe('cn', () => {
  it.each([
    [['px-3 py-1.5', false, null, undefined, 'text-sm'], 'px-3 py-1.5 text-sm'],
    [['w-full rounded-md', 'h-9 w-auto'], 'rounded-md h-9 w-auto'],
    [['text-zinc-900', 'text-red-600'], 'text-red-600'],
  ] as const)('joins %j as %s', (classes, expected) => {
    expect(cn(...classes)).toBe(expected);
  });
});
