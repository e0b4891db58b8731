import { AgentModel } from '@tarvix/client/model';
import type { Context } from 'hono';
import { CloudClient } from '../cloud/client';
import { HttpError } from './errors';

export interface Caller {
  cloud: CloudClient;
  model: AgentModel;
}

/** The user's token and chosen cloud server, as the UI's host client sends them. */
export function callerOf(c: Context): Caller {
  const match = /^Bearer\s+(\S+)$/i.exec(c.req.header('authorization') ?? '');
  if (!match?.[1]) throw new HttpError(401, 'unauthorized');
  const server = c.req.header('x-tarvix-server') ?? '';
  let url: URL;
  try {
    url = new URL(server);
  } catch {
    throw new HttpError(400, 'invalid_server');
  }
  if ((url.protocol !== 'http:' && url.protocol !== 'https:') || url.username || url.password) {
    throw new HttpError(400, 'invalid_server');
  }
  const model = AgentModel.safeParse(c.req.header('x-tarvix-model'));
  return { cloud: new CloudClient(server, match[1]), model: model.success ? model.data : 'sonnet' };
}
