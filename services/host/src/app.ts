import { Hono } from 'hono';
import { bodyLimit } from 'hono/body-limit';
import type { HostContext } from './context';
import { HttpError } from './http/errors';
import { APP_ORIGINS, guard } from './http/guard';
import { authRoutes } from './routes/authenticated';
import { codeIndexRoutes } from './routes/codeindex';
import { codeMapRoutes } from './routes/codemap';
import { plainRoutes } from './routes/plain';

/** Every request body of the host is a few small fields. */
export const BODY_LIMIT = 64 * 1024;

export function createApp(ctx: HostContext): Hono {
  const app = new Hono();
  app.use('*', guard([...APP_ORIGINS, ...ctx.env.extraOrigins], ctx.port));
  app.use(
    '*',
    bodyLimit({
      maxSize: BODY_LIMIT,
      // The rest of the body is never read, so the connection cannot carry another request.
      onError: (c) => c.json({ error: 'payload_too_large' }, 413, { connection: 'close' }),
    }),
  );
  app.route('/', plainRoutes(ctx));
  app.route('/', codeIndexRoutes(ctx));
  app.route('/', authRoutes(ctx));
  app.route('/', codeMapRoutes(ctx));
  app.notFound((c) => c.json({ error: 'not_found' }, 404));
  app.onError((error, c) => {
    if (error instanceof HttpError) return c.json(error.body(), error.status);
    process.stderr.write(`host: ${c.req.method} ${c.req.path} failed: ${error.stack ?? error.message}\n`);
    return c.json({ error: 'host_error', message: error.message }, 500);
  });
  return app;
}
