import { Hono } from 'hono';
import type { HostContext } from './context';
import { HttpError } from './http/errors';
import { APP_ORIGINS, guard } from './http/guard';
import { authRoutes } from './routes/authenticated';
import { plainRoutes } from './routes/plain';

export function createApp(ctx: HostContext): Hono {
  const app = new Hono();
  app.use('*', guard([...APP_ORIGINS, ...ctx.env.extraOrigins], ctx.port));
  app.route('/', plainRoutes(ctx));
  app.route('/', authRoutes(ctx));
  app.notFound((c) => c.json({ error: 'not_found' }, 404));
  app.onError((error, c) => {
    if (error instanceof HttpError) return c.json(error.body(), error.status);
    process.stderr.write(`host: ${c.req.method} ${c.req.path} failed: ${error.stack ?? error.message}\n`);
    return c.json({ error: 'host_error', message: error.message }, 500);
  });
  return app;
}
