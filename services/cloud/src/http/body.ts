import { validate } from '@tarvix/client/model';
import type { Context } from 'hono';
import type { z } from 'zod';
import { badRequest } from './errors';

/** Reads the JSON body and normalises it with the record's schema; an absent body reads as `{}`. */
export async function readBody<S extends z.ZodType>(c: Context, schema: S): Promise<z.output<S>> {
  const text = await c.req.text();
  let value: unknown = {};
  if (text.trim() !== '') {
    try {
      value = JSON.parse(text);
    } catch {
      throw badRequest('invalid_json');
    }
  }
  const result = validate(schema, value);
  if (!result.ok) throw badRequest('invalid_request', { violations: result.violations });
  return result.value;
}

/** Checks the query fields the same way as bodies. */
export function readQuery<S extends z.ZodType>(c: Context, schema: S): z.output<S> {
  const result = validate(schema, c.req.query());
  if (!result.ok) throw badRequest('invalid_request', { violations: result.violations });
  return result.value;
}
