import { createHash } from 'node:crypto';

/**
 * The hash names one stored version of a draft, not only its text: the
 * revision is part of it, so a draft that returns to an earlier text still
 * refuses edits made from that earlier version.
 */
export function draftHash(layerId: string, revision: number, text: string): string {
  return createHash('sha256').update(`${layerId}\n${revision}\n${text}`).digest('hex');
}
