import { z } from 'zod';
import { ENTITY_KINDS } from './enums';

// Lengths count UTF-16 code units (JavaScript's own string length); zod's
// length checks count code points, so they are not used for text limits.

export const SLUG_PATTERN = /^[a-z0-9]+(-[a-z0-9]+)*$/;
export const EMAIL_PATTERN =
  /^(?:[A-Za-z0-9_'+-]+\.)*[A-Za-z0-9_'+-]*[A-Za-z0-9_+-]@(?:[A-Za-z0-9][A-Za-z0-9-]*\.)+[A-Za-z]{2,}$/;
export const TYPED_ID_PATTERN = new RegExp(`^(?:${ENTITY_KINDS.join('|')}):.+$`, 's');

export const MAX_MARKDOWN = 200_000;

/** A string of `min` to `max` UTF-16 code units, checked after any earlier trim. */
export function units(min: number, max: number, base: z.ZodString = z.string()): z.ZodString {
  let schema = base;
  if (min > 0) {
    schema = schema.refine((value) => value.length >= min, {
      message: min === 1 ? 'Must not be empty' : `Must be at least ${min} characters`,
      abort: true,
    });
  }
  return schema.refine((value) => value.length <= max, { message: `Must be at most ${max} characters` });
}

/** An identifier issued by the cloud server; opaque to the UI. */
export const Id = z.string().min(1);
export const Slug = units(1, 80).regex(SLUG_PATTERN, 'Invalid slug');
/** Titles are kept exactly as typed. */
export const Title = units(1, 200);
export const PersonName = units(1, 100, z.string().trim());
export const Email = z
  .string()
  .regex(EMAIL_PATTERN, 'Invalid email address')
  .transform((value) => value.toLowerCase());
export const MarkdownDocument = units(0, MAX_MARKDOWN);
/** An entity kind, a colon and a name, as in "table:invoices". */
export const TypedId = z.string().regex(TYPED_ID_PATTERN, 'Invalid typed id');
