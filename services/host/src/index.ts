import { serve } from '@hono/node-server';
import { createApp } from './app';
import { readHostEnv, readPort } from './config';
import type { HostContext } from './context';
import { RunRegistry } from './runs/registry';
import { StateStore } from './state/store';

const env = readHostEnv();
const requested = readPort(process.argv.slice(2));
let port = requested;
const ctx: HostContext = { env, state: new StateStore(env.home), runs: new RunRegistry(), port: () => port };

const server = serve({ fetch: createApp(ctx).fetch, hostname: '127.0.0.1', port: requested }, (info) => {
  port = info.port;
  process.stdout.write(`host: listening on http://127.0.0.1:${port}\n`);
});
server.on('error', (error) => {
  process.stderr.write(`host: cannot listen on 127.0.0.1:${requested}: ${error.message}\n`);
  process.exit(1);
});

// Open event streams would hold a graceful close forever; state is written as it changes.
for (const signal of ['SIGINT', 'SIGTERM'] as const) process.on(signal, () => process.exit(0));
