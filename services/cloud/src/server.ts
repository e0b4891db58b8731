import type { IncomingMessage } from 'node:http';
import { type Server, STATUS_CODES } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Duplex } from 'node:stream';
import { createAdaptorServer } from '@hono/node-server';
import { WebSocketServer } from 'ws';
import { membership, projectInTenant } from './access';
import { createApp } from './app';
import { findCaller } from './auth/callers';
import { hashSecret } from './auth/tokens';
import type { Services } from './context';
import { openDatabase, Statements } from './db/connection';
import { APP_ORIGINS, originAllowed } from './http/cors';
import { Refusal } from './http/errors';
import { Hub } from './live/hub';
import { Outbox } from './outbox';
import { type SeedOptions, seed } from './seed';

export interface ServerOptions extends SeedOptions {
  port: number;
  dataDir: string;
  /** Origins admitted besides the app's own (tests serve the UI from a loopback port). */
  extraOrigins?: readonly string[];
  print?: (line: string) => void;
}

export interface RunningServer {
  port: number;
  url: string;
  adminToken: string;
  adminEmail: string;
  services: Services;
  close(): Promise<void>;
}

const HEARTBEAT_MS = 30_000;

export async function startServer(options: ServerOptions): Promise<RunningServer> {
  const print = options.print ?? ((line: string) => console.log(line));
  const db = openDatabase(options.dataDir);
  const services: Services = {
    db,
    sql: new Statements(db),
    hub: new Hub(),
    outbox: new Outbox(options.dataDir, print),
    now: () => new Date(),
  };
  const admin = seed(services, options);
  const origins = new Set<string>([...APP_ORIGINS, ...(options.extraOrigins ?? [])]);
  const app = createApp(services, origins);
  const server = createAdaptorServer({ fetch: app.fetch, hostname: '127.0.0.1' }) as Server;

  // Clients only listen; anything they send is small or ignored.
  const wss = new WebSocketServer({ noServer: true, maxPayload: 4096 });
  server.on('upgrade', (req, socket, head) => {
    try {
      const { projectId, caller } = admitChannel(services, origins, req);
      wss.handleUpgrade(req, socket, head, (ws) => {
        let alive = true;
        ws.on('pong', () => {
          alive = true;
        });
        const beat = setInterval(() => {
          if (!alive) return ws.terminate();
          alive = false;
          ws.ping();
        }, HEARTBEAT_MS);
        ws.on('close', () => clearInterval(beat));
        ws.on('error', () => ws.terminate());
        services.hub.add(projectId, ws, caller.id, caller.tokenHash);
      });
    } catch (err) {
      const refusal = err instanceof Refusal ? err : new Refusal(500, 'internal_error');
      refuseUpgrade(socket, refusal);
    }
  });

  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(options.port, '127.0.0.1', () => resolve());
  });
  const port = (server.address() as AddressInfo).port;
  return {
    port,
    url: `http://127.0.0.1:${port}`,
    adminToken: admin.token,
    adminEmail: admin.adminEmail,
    services,
    close: async () => {
      services.hub.closeAll();
      wss.close();
      server.closeAllConnections();
      await new Promise<void>((resolve) => server.close(() => resolve()));
      db.close();
    },
  };
}

/** Checks the page, the token and the membership before a live channel opens. */
function admitChannel(services: Services, origins: ReadonlySet<string>, req: IncomingMessage) {
  const url = new URL(req.url ?? '/', 'http://127.0.0.1');
  const match = /^\/ws\/([^/]+)$/.exec(url.pathname);
  if (!match?.[1]) throw new Refusal(404, 'not_found');
  if (!originAllowed(req.headers.origin, origins)) throw new Refusal(403, 'origin_not_allowed');
  const token = url.searchParams.get('token') ?? '';
  const caller = token ? findCaller(services, token, hashSecret(token)) : null;
  if (!caller) throw new Refusal(401, 'unauthorized');
  const projectId = decodeSegment(match[1]);
  projectInTenant(services, caller, projectId);
  if (!membership(services, projectId, caller.id)) throw new Refusal(403, 'not_a_member');
  return { projectId, caller };
}

function decodeSegment(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    throw new Refusal(404, 'not_found');
  }
}

function refuseUpgrade(socket: Duplex, refusal: Refusal): void {
  const body = JSON.stringify({ error: refusal.code });
  socket.end(
    `HTTP/1.1 ${refusal.status} ${STATUS_CODES[refusal.status] ?? ''}\r\n` +
      'Content-Type: application/json\r\n' +
      `Content-Length: ${Buffer.byteLength(body)}\r\n` +
      'Connection: close\r\n\r\n' +
      body,
  );
}
