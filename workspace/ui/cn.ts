import { twMerge } from 'tailwind-merge';

/**
 * Joins class names, skipping the empty ones; a later Tailwind class wins over
 * an earlier one of the same kind, so callers can override a primitive's
 * defaults (`w-auto` over `w-full`).
 */
export function cn(...classes: (string | false | null | undefined)[]): string {
  return twMerge(classes.filter(Boolean).join(' '));
}
