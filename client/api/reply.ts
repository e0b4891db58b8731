import type { z } from 'zod';
import { expectJson } from './request';

/** An answer the UI cannot read is an error in one line, not a crash further down. */
export class ReplyShapeError extends Error {
  constructor(what: string, error: z.ZodError) {
    const first = error.issues[0];
    const where = first && first.path.length > 0 ? ` at ${first.path.join('.')}` : '';
    super(`Unexpected reply from ${what}${where}: ${first?.message ?? 'invalid'}`);
    this.name = 'ReplyShapeError';
  }
}

export async function readReply<S extends z.ZodType>(
  schema: S,
  what: string,
  pending: Promise<Response>,
): Promise<z.output<S>> {
  const result = schema.safeParse(await expectJson(pending));
  if (!result.success) throw new ReplyShapeError(what, result.error);
  return result.data;
}
