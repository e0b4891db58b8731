import type { ContentfulStatusCode } from 'hono/utils/http-status';

/** A refusal: the status and the `error` code the client shows, plus any extra reply fields. */
export class Refusal extends Error {
  constructor(
    readonly status: ContentfulStatusCode,
    readonly code: string,
    readonly extra: Record<string, unknown> = {},
  ) {
    super(code);
  }
}

export const badRequest = (code: string, extra?: Record<string, unknown>) => new Refusal(400, code, extra);
export const forbidden = (code: string) => new Refusal(403, code);
export const notFound = () => new Refusal(404, 'not_found');
export const conflict = (code: string, extra?: Record<string, unknown>) => new Refusal(409, code, extra);
