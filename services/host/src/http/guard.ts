import type { MiddlewareHandler } from 'hono';

export const APP_ORIGINS = [
  'tarvix://localhost',
  'https://tarvix.localhost',
  'http://127.0.0.1:1420',
  'http://localhost:1420',
];

const ALLOWED_HEADERS = 'authorization, content-type, x-tarvix-server, x-tarvix-model';
const ALLOWED_METHODS = 'GET, POST, PUT, PATCH, DELETE, OPTIONS';

/**
 * A service on loopback must not be drivable by any page the user visits:
 * only the app's origins get CORS, any other Origin is refused outright, and a
 * Host header other than our own loopback address (DNS rebinding) is refused.
 */
export function guard(origins: readonly string[], port: () => number): MiddlewareHandler {
  const allowed = new Set(origins);
  return async (c, next) => {
    const host = c.req.header('host') ?? '';
    const own = port();
    if (host !== `127.0.0.1:${own}` && host !== `localhost:${own}`) {
      return c.json({ error: 'forbidden_host' }, 403);
    }
    const origin = c.req.header('origin');
    if (origin !== undefined) {
      if (!allowed.has(origin)) return c.json({ error: 'forbidden_origin' }, 403);
      c.header('Access-Control-Allow-Origin', origin);
      c.header('Vary', 'Origin');
      if (c.req.method === 'OPTIONS') {
        c.header('Access-Control-Allow-Methods', ALLOWED_METHODS);
        c.header('Access-Control-Allow-Headers', ALLOWED_HEADERS);
        c.header('Access-Control-Max-Age', '600');
        return c.body(null, 204);
      }
    }
    await next();
  };
}
