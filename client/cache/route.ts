import { z } from 'zod';
import { LayerKind } from '../model/enums';

/** The last view shown in a project, kept under `tarvix.route.` + the project id. */
export const RouteRecord = z.union([
  z.object({ view: z.enum(['start', 'inbox', 'branches', 'map']) }),
  z.object({
    view: z.literal('node'),
    nodeId: z.string().min(1),
    layer: LayerKind.optional(),
    cardId: z.string().optional(),
    tab: z.literal('impact').optional(),
  }),
]);
export type RouteRecord = z.infer<typeof RouteRecord>;

export const START_ROUTE: RouteRecord = { view: 'start' };

/** A missing or unreadable entry is the Get started view. */
export function parseRoute(text: string | null): RouteRecord {
  if (text === null) return START_ROUTE;
  try {
    const parsed = RouteRecord.safeParse(JSON.parse(text));
    return parsed.success ? parsed.data : START_ROUTE;
  } catch {
    return START_ROUTE;
  }
}
