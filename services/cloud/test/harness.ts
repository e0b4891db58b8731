import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { type RunningServer, startServer } from '../src/server';

export const ADMIN_TOKEN = 'tvx_test-admin-token';
export const DOMAIN = 'acme.test';

export interface Reply {
  status: number;
  body: Record<string, unknown> & { error?: string };
  json: unknown;
}

export interface TestServer {
  server: RunningServer;
  dataDir: string;
  url: string;
  /** Restarts on the same data folder and port-independent URL. */
  restart(): Promise<void>;
  close(): Promise<void>;
  call(
    token: string | null,
    method: string,
    path: string,
    body?: unknown,
    headers?: Record<string, string>,
  ): Promise<Reply>;
  /** Signs a user in with an e-mailed code and gives the session token. */
  signIn(email: string): Promise<string>;
  lastCode(email: string): string;
}

export async function startTestServer(options: { extraOrigins?: string[] } = {}): Promise<TestServer> {
  const dataDir = mkdtempSync(join(tmpdir(), 'tarvix-cloud-'));
  const start = () =>
    startServer({
      port: 0,
      dataDir,
      orgName: 'Acme',
      orgDomain: DOMAIN,
      adminEmail: `admin@${DOMAIN}`,
      adminToken: ADMIN_TOKEN,
      extraOrigins: options.extraOrigins,
      print: () => {},
    });
  let server = await start();
  const harness: TestServer = {
    get server() {
      return server;
    },
    dataDir,
    get url() {
      return server.url;
    },
    async restart() {
      await server.close();
      server = await start();
    },
    async close() {
      await server.close();
      rmSync(dataDir, { recursive: true, force: true });
    },
    async call(token, method, path, body, headers = {}) {
      const res = await fetch(server.url + path, {
        method,
        headers: {
          ...(token ? { authorization: `Bearer ${token}` } : {}),
          ...(body === undefined ? {} : { 'content-type': 'application/json' }),
          ...headers,
        },
        body: body === undefined ? undefined : typeof body === 'string' ? body : JSON.stringify(body),
      });
      const text = await res.text();
      const json: unknown = JSON.parse(text);
      const record = json !== null && typeof json === 'object' && !Array.isArray(json) ? json : {};
      return { status: res.status, body: record as Reply['body'], json };
    },
    lastCode(email) {
      const lines = readFileSync(join(dataDir, 'outbox.log'), 'utf8').trim().split('\n');
      const line = lines.reverse().find((l) => l.includes(`to=${email.toLowerCase()} sign-in code`));
      const code = line?.match(/code (\d{6})$/)?.[1];
      if (!code) throw new Error(`no code for ${email}`);
      return code;
    },
    async signIn(email) {
      const sent = await harness.call(null, 'POST', '/api/auth/email-otp/send-verification-otp', {
        email,
        type: 'sign-in',
      });
      if (sent.status !== 200) throw new Error(`send failed: ${JSON.stringify(sent.body)}`);
      const verified = await harness.call(null, 'POST', '/api/auth/sign-in/email-otp', {
        email,
        otp: harness.lastCode(email),
      });
      const token = verified.body.token;
      if (typeof token !== 'string') throw new Error(`verify failed: ${JSON.stringify(verified.body)}`);
      return token;
    },
  };
  return harness;
}

/** Calls that must succeed; the reply body is handed back typed loosely. */
export function ok<T = Record<string, unknown>>(reply: Reply): T {
  if (reply.status >= 300)
    throw new Error(`expected success, got ${reply.status} ${JSON.stringify(reply.body)}`);
  return reply.json as T;
}

export interface NodeReply {
  id: string;
  kind: string;
  slug: string;
  status: string;
  branch: string | null;
  layers: { id: string; kind: 'business' | 'ux' | 'technical'; state: string }[];
}

export interface LayerReply {
  id: string;
  state: string;
  ownerId: string | null;
  draftMd: string;
  draftHash: string;
  signedOffCommit: string | null;
  blocks: string[];
}

/** A project with its product node; `layer(kind)` is the product's layer of that kind. */
export async function makeProject(t: TestServer, token: string, name = 'Billing') {
  const { id: projectId } = ok<{ id: string }>(await t.call(token, 'POST', '/projects', { name }));
  const [product] = ok<NodeReply[]>(await t.call(token, 'GET', `/nodes?projectId=${projectId}`));
  if (!product) throw new Error('no product node');
  return { projectId, product };
}

export async function makeNode(
  t: TestServer,
  token: string,
  projectId: string,
  parentId: string,
  kind: 'epic' | 'feature',
  slug: string,
): Promise<NodeReply> {
  const { id } = ok<{ id: string }>(
    await t.call(token, 'POST', '/nodes', { projectId, parentId, kind, slug, title: slug }),
  );
  return ok<NodeReply>(await t.call(token, 'GET', `/nodes/${id}`));
}

export function layerOf(node: NodeReply, kind: 'business' | 'ux' | 'technical'): string {
  const layer = node.layers.find((l) => l.kind === kind);
  if (!layer) throw new Error(`no ${kind} layer`);
  return layer.id;
}

export async function getLayer(t: TestServer, token: string, id: string): Promise<LayerReply> {
  return ok<LayerReply>(await t.call(token, 'GET', `/layers/${id}`));
}

/** Saves a draft from the layer's current version. */
export async function saveDraft(t: TestServer, token: string, id: string, draftMd: string): Promise<void> {
  const { draftHash } = await getLayer(t, token, id);
  ok(await t.call(token, 'PUT', `/layers/${id}/draft`, { draftMd, baseHash: draftHash }));
}

export async function userId(t: TestServer, token: string): Promise<string> {
  return ok<{ id: string }>(await t.call(token, 'GET', '/me')).id;
}
