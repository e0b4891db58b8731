import type { MiddlewareHandler } from 'hono';

/** The app's own pages: the shell's scheme on each platform and the UI's development server. */
export const APP_ORIGINS = [
  'tarvix://localhost',
  'https://tarvix.localhost',
  'http://127.0.0.1:1420',
  'http://localhost:1420',
] as const;

export function originAllowed(origin: string | undefined, allowed: ReadonlySet<string>): boolean {
  return origin === undefined || allowed.has(origin);
}

/**
 * A service on loopback must not be drivable by any page the user visits, so a
 * request that names a foreign Origin is refused before it reaches a handler.
 * Requests without Origin (the local host, tools) pass.
 */
export function cors(allowed: ReadonlySet<string>): MiddlewareHandler {
  return async (c, next) => {
    const origin = c.req.header('origin');
    if (!originAllowed(origin, allowed)) return c.json({ error: 'origin_not_allowed' }, 403);
    if (origin !== undefined) {
      c.header('access-control-allow-origin', origin);
      c.header('vary', 'Origin');
    }
    if (c.req.method === 'OPTIONS') {
      c.header('access-control-allow-methods', 'GET, POST, PUT, PATCH, DELETE, OPTIONS');
      c.header('access-control-allow-headers', 'authorization, content-type');
      c.header('access-control-max-age', '600');
      return c.body(null, 204);
    }
    await next();
  };
}
