import type { MiddlewareHandler } from 'hono';
import type { Services } from '../context';
import type { AppEnv } from '../http/env';
import { Refusal } from '../http/errors';
import { findCaller } from './callers';
import { bearerToken, hashSecret } from './tokens';

export function requireCaller(services: Services): MiddlewareHandler<AppEnv> {
  return async (c, next) => {
    const token = bearerToken(c.req.header('authorization'));
    const caller = token ? findCaller(services, token, hashSecret(token)) : null;
    if (!caller) throw new Refusal(401, 'unauthorized');
    c.set('caller', caller);
    await next();
  };
}
