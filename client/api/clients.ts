import { readAgentModel } from '../model/agentModel';
import { type Client, createClient } from './request';

/** The local host is always on loopback, fixed port. */
export const HOST_URL = 'http://127.0.0.1:8788';

/** The session record: the cloud server's base URL and the bearer token. */
export interface Credentials {
  serverUrl: string;
  token: string;
}

export function createServerClient({ serverUrl, token }: Credentials): Client {
  return createClient({
    baseUrl: serverUrl,
    headers: () => ({ authorization: `Bearer ${token}` }),
    unreachable: 'server_unreachable',
  });
}

/** The model header is read anew for every request, so a changed choice applies to the next call. */
export function createHostClient({ serverUrl, token }: Credentials, baseUrl = HOST_URL): Client {
  return createClient({
    baseUrl,
    headers: () => ({
      authorization: `Bearer ${token}`,
      'x-tarvix-server': serverUrl,
      'x-tarvix-model': readAgentModel(),
    }),
    unreachable: 'host_unreachable',
  });
}

export function createPlainHostClient(baseUrl = HOST_URL): Client {
  return createClient({ baseUrl, unreachable: 'host_unreachable' });
}

/** Needs no session, so it lives as long as the UI. */
export const plainHostApi: Client = createPlainHostClient();
