import { isAbsolute, relative, resolve } from 'node:path';

/** A repository-relative path with no way out of the checkout and nothing git treats specially. */
export function isSafeRepoPath(path: string): boolean {
  if (path.length === 0 || path.length > 1024 || path.includes('\0') || path.includes('\\')) return false;
  if (isAbsolute(path) || path.startsWith('/')) return false;
  return path
    .split('/')
    .every((part) => part !== '' && part !== '.' && part !== '..' && part.toLowerCase() !== '.git');
}

/** Resolves a request's path inside the checkout, or null when it would leave it. */
export function confine(root: string, path: string): string | null {
  if (!isSafeRepoPath(path)) return null;
  const full = resolve(root, path);
  const rel = relative(root, full);
  return rel === '' || rel.startsWith('..') || isAbsolute(rel) ? null : full;
}
