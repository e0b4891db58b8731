import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { createConnection } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { type Service, startService } from './process';

export const ROOT = resolve(import.meta.dirname, '../..');
export const HOST_PORT = 8788;
const PORT_WAIT_MS = 120_000;

function requireBuilt(path: string, how: string): string {
  const full = join(ROOT, path);
  if (!existsSync(full)) throw new Error(`${path} is missing; build it first (${how}, or make build)`);
  return full;
}

export async function tempDir(prefix: string): Promise<{ path: string; remove(): Promise<void> }> {
  const path = await mkdtemp(join(tmpdir(), `tarvix-e2e-${prefix}-`));
  return { path, remove: () => rm(path, { recursive: true, force: true }) };
}

export interface Cloud {
  url: string;
  dataDir: string;
  adminToken: string;
  service: Service;
}

export async function startCloud(dataDir: string, uiOrigin: string, adminToken: string): Promise<Cloud> {
  const main = requireBuilt('services/cloud/dist/main.js', 'npm run build -w services/cloud');
  const args = [
    main,
    '--port',
    '0',
    '--data',
    dataDir,
    '--admin-token',
    adminToken,
    '--allow-origin',
    uiOrigin,
  ];
  const { service, value } = await startService({
    name: 'the cloud server',
    command: process.execPath,
    args,
    ready: (output) => /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(output)?.[1] ?? null,
  });
  return { url: value, dataDir, adminToken, service };
}

function portInUse(port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = createConnection({ host: '127.0.0.1', port });
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

export async function startHost(home: string, uiOrigin: string): Promise<Service> {
  const entry = requireBuilt('services/host/dist/index.mjs', 'npm run build -w services/host');
  // Another suite may hold the fixed port for a while: wait for it, and try
  // again when it was taken between the check and the start.
  const deadline = Date.now() + PORT_WAIT_MS;
  for (;;) {
    while (await portInUse(HOST_PORT)) {
      if (Date.now() > deadline) {
        throw new Error(
          `port ${HOST_PORT} is still taken after ${PORT_WAIT_MS / 1000} s: another local host (or an earlier test run) is running`,
        );
      }
      await new Promise((done) => setTimeout(done, 500));
    }
    try {
      const { service } = await startService({
        name: 'the local host',
        command: process.execPath,
        args: [entry],
        env: { TARVIX_HOME: home, TARVIX_HOST_ALLOW_ORIGINS: uiOrigin },
        ready: (output) => (/listening/i.test(output) ? 'ready' : null),
      });
      await waitForHealth();
      return service;
    } catch (error) {
      if (!String(error).includes('EADDRINUSE') || Date.now() > deadline) throw error;
    }
  }
}

async function waitForHealth(): Promise<void> {
  const deadline = Date.now() + 10_000;
  let last = '';
  while (Date.now() < deadline) {
    try {
      const reply = await fetch(`http://127.0.0.1:${HOST_PORT}/health`);
      if (reply.ok) return;
      last = `status ${reply.status}`;
    } catch (error) {
      last = String(error);
    }
    await new Promise((done) => setTimeout(done, 200));
  }
  throw new Error(`the local host does not answer /health on port ${HOST_PORT} (${last})`);
}
