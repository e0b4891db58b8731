import { lstat, readFile, realpath } from 'node:fs/promises';
import { relative } from 'node:path';
import { confine } from '../repo/paths';

const MAX_PROTOTYPE = 2 * 1024 * 1024;

/**
 * A file of the checkout named by a request, read as text; null when the path
 * leaves the checkout, directly or through a symlink, or is not a plain file.
 */
export async function readConfined(root: string, path: string): Promise<string | null> {
  const full = confine(root, path);
  if (!full) return null;
  try {
    const [realRoot, realFull] = await Promise.all([realpath(root), realpath(full)]);
    const rel = relative(realRoot, realFull);
    if (rel === '' || rel.startsWith('..')) return null;
    const info = await lstat(realFull);
    if (!info.isFile() || info.size > MAX_PROTOTYPE) return null;
    return await readFile(realFull, 'utf8');
  } catch {
    return null;
  }
}

/** The lines around a definition, for the details dialog. */
export function snippetAt(
  text: string,
  line: number,
  before = 2,
  after = 18,
): { startLine: number; text: string } {
  const lines = text.split('\n');
  const start = Math.max(1, line - before);
  return { startLine: start, text: lines.slice(start - 1, line + after).join('\n') };
}
