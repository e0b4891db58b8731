import { type ChildProcess, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { tempDir } from './git-fixture';

const main = resolve(import.meta.dirname, '../../cloud/dist/main.js');

export interface TestCloud {
  url: string;
  token: string;
  stop(): void;
  /** Calls the cloud server as the admin. */
  call<T = Record<string, unknown>>(method: string, path: string, body?: unknown): Promise<T>;
}

/** The real development cloud server on an ephemeral port, with a fresh data folder. */
export async function startCloud(): Promise<TestCloud> {
  if (!existsSync(main))
    throw new Error(`the cloud server is not built (${main}); run npm run build -w services/cloud`);
  const token = `tvx_${'host'.repeat(8)}`;
  const child: ChildProcess = spawn(
    process.execPath,
    [main, '--port', '0', '--data', join(tempDir('tarvix-cloud-'), 'data'), '--admin-token', token],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  const url = await new Promise<string>((done, fail) => {
    let out = '';
    child.stdout?.on('data', (chunk: Buffer) => {
      out += chunk.toString();
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(out);
      if (match?.[1]) done(match[1]);
    });
    child.on('exit', (code) => fail(new Error(`cloud server exited with ${code}: ${out}`)));
  });
  return {
    url,
    token,
    stop: () => child.kill(),
    async call<T>(method: string, path: string, body?: unknown): Promise<T> {
      const response = await fetch(url + path, {
        method,
        headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const json = (await response.json()) as T;
      if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${JSON.stringify(json)}`);
      return json;
    },
  };
}

export interface NodeRecord {
  id: string;
  kind: string;
  slug: string;
  title: string;
  branch: string | null;
  layers: { id: string; kind: 'business' | 'ux' | 'technical'; state: string }[];
}

export interface LayerRecord {
  id: string;
  kind: string;
  state: string;
  ownerId: string | null;
  draftMd: string;
  draftHash: string;
  signedOffCommit: string | null;
}

export function layerOf(node: NodeRecord, kind: 'business' | 'ux' | 'technical'): string {
  const layer = node.layers.find((entry) => entry.kind === kind);
  if (!layer) throw new Error(`node ${node.slug} has no ${kind} layer`);
  return layer.id;
}

/** A project with its product node and one feature. */
export async function seedProject(cloud: TestCloud, name: string) {
  const { id: projectId } = await cloud.call<{ id: string }>('POST', '/projects', {
    name,
    roles: ['po'],
    repoUrl: null,
  });
  const product = (await cloud.call<NodeRecord[]>('GET', `/nodes?projectId=${projectId}`))[0] as NodeRecord;
  const { id: featureId } = await cloud.call<{ id: string }>('POST', '/nodes', {
    projectId,
    parentId: product.id,
    kind: 'feature',
    title: 'Payment links',
    slug: 'payment-links',
  });
  const feature = await cloud.call<NodeRecord>('GET', `/nodes/${featureId}`);
  return { projectId, product, feature };
}

export async function saveDraft(cloud: TestCloud, layerId: string, draftMd: string): Promise<void> {
  const layer = await cloud.call<LayerRecord>('GET', `/layers/${layerId}`);
  await cloud.call('PUT', `/layers/${layerId}/draft`, { draftMd, baseHash: layer.draftHash });
}
