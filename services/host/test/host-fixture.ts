import type { AddressInfo } from 'node:net';
import { serve } from '@hono/node-server';
import { createApp } from '../src/app';
import { readHostEnv } from '../src/config';
import type { HostContext } from '../src/context';
import { RunRegistry } from '../src/runs/registry';
import { StateStore } from '../src/state/store';
import { tempDir } from './git-fixture';

export interface TestHost {
  url: string;
  port: number;
  ctx: HostContext;
  close(): Promise<void>;
}

/** A host on an ephemeral loopback port, with its own state folder. */
export async function startHost(extraOrigins: string[] = []): Promise<TestHost> {
  const env = { ...readHostEnv({ TARVIX_HOME: tempDir('tarvix-state-') }), extraOrigins };
  let port = 0;
  const ctx: HostContext = {
    env,
    state: new StateStore(env.home),
    runs: new RunRegistry(),
    port: () => port,
  };
  const server = serve({ fetch: createApp(ctx).fetch, hostname: '127.0.0.1', port: 0 });
  await new Promise<void>((resolve) => server.once('listening', () => resolve()));
  port = (server.address() as AddressInfo).port;
  return {
    url: `http://127.0.0.1:${port}`,
    port,
    ctx,
    close: () =>
      new Promise<void>((resolve) => {
        if ('closeAllConnections' in server) server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}

export async function json(
  url: string,
  init: { method?: string; body?: unknown; headers?: Record<string, string> } = {},
): Promise<{ status: number; body: Record<string, unknown> }> {
  const response = await fetch(url, {
    method: init.method ?? 'GET',
    headers: { ...(init.body === undefined ? {} : { 'content-type': 'application/json' }), ...init.headers },
    body: init.body === undefined ? undefined : JSON.stringify(init.body),
  });
  const text = await response.text();
  return { status: response.status, body: text ? (JSON.parse(text) as Record<string, unknown>) : {} };
}
