import { Hono } from 'hono';
import type { HostContext } from '../context';

/** Calls that act on the cloud server for the user; each carries the user's token. */
export function authRoutes(_ctx: HostContext): Hono {
  const app = new Hono();
  return app;
}
