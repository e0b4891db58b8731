import { Hono } from 'hono';
import { bodyLimit } from 'hono/body-limit';
import { requireCaller } from './auth/middleware';
import type { Services } from './context';
import { cors } from './http/cors';
import type { AppEnv } from './http/env';
import { Refusal } from './http/errors';
import { authRoutes } from './routes/auth';
import { cardRoutes } from './routes/cards';
import { layerRoutes } from './routes/layers';
import { meRoutes } from './routes/me';
import { nodeRoutes } from './routes/nodes';
import { projectRoutes } from './routes/projects';
import { proposalRoutes } from './routes/proposals';
import { runRoutes } from './routes/runs';
import { sessionRoutes } from './routes/sessions';
import { threadRoutes } from './routes/threads';
import { userRoutes } from './routes/users';

/**
 * Large enough for a 200,000-character Markdown document even when JSON
 * escaping triples it, small enough to refuse floods.
 */
export const BODY_LIMIT = 2 * 1024 * 1024;

export function createApp(services: Services, origins: ReadonlySet<string>): Hono<AppEnv> {
  const app = new Hono<AppEnv>();

  app.use('*', cors(origins));
  app.use(
    '*',
    bodyLimit({
      maxSize: BODY_LIMIT,
      // The rest of the body is never read, so the connection cannot carry another request.
      onError: (c) => c.json({ error: 'payload_too_large' }, 413, { connection: 'close' }),
    }),
  );

  app.get('/health', (c) => c.json({ ok: true }));
  app.route('/api/auth', authRoutes(services));

  app.use('*', requireCaller(services));
  app.route('/', meRoutes(services));
  app.route('/', userRoutes(services));
  app.route('/', projectRoutes(services));
  app.route('/', nodeRoutes(services));
  app.route('/', layerRoutes(services));
  app.route('/', proposalRoutes(services));
  app.route('/', cardRoutes(services));
  app.route('/', threadRoutes(services));
  app.route('/', runRoutes(services));
  app.route('/', sessionRoutes(services));

  app.notFound((c) => c.json({ error: 'not_found' }, 404));
  app.onError((err, c) => {
    if (err instanceof Refusal) {
      // The sign-in client reads `code` rather than `error`.
      const extra = c.req.path.startsWith('/api/auth/') ? { code: err.code, ...err.extra } : err.extra;
      return c.json({ error: err.code, ...extra }, err.status);
    }
    console.error('cloud: request failed', c.req.method, c.req.path, err);
    return c.json({ error: 'internal_error' }, 500);
  });
  return app;
}
