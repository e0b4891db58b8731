// Benchmark of the development cloud server, run against the built server in a child process:
// GET /nodes on a project of 2,000 nodes, and the fan-out of one change notice to 200 channels.
// Each figure is printed beside a reference measured in the same run.
import { type ChildProcess, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import WebSocket from 'ws';

const TOKEN = 'tvx_bench';
const NODES = 2_000;
const SAMPLES = 400;
const CHANNELS = 200;
const CHANGES = 40;

function quantile(sorted: number[], q: number): number {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? Number.NaN;
}

function summary(samples: number[]) {
  const sorted = [...samples].sort((a, b) => a - b);
  return { median: quantile(sorted, 0.5), p99: quantile(sorted, 0.99) };
}

const ms = (v: number) => `${v.toFixed(2)} ms`;

async function startCloud(dataDir: string): Promise<{ url: string; child: ChildProcess }> {
  const main = new URL('../dist/main.js', import.meta.url).pathname;
  const child = spawn(process.execPath, [main, '--port', '0', '--data', dataDir, '--admin-token', TOKEN], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise<string>((resolve, reject) => {
    let out = '';
    child.stdout?.on('data', (chunk: Buffer) => {
      out += chunk.toString();
      const match = /cloud: listening on (http:\/\/\S+)/.exec(out);
      if (match?.[1]) resolve(match[1]);
    });
    child.once('exit', (code) => reject(new Error(`cloud server ended with ${code}: ${out}`)));
  });
  child.stdout?.resume();
  return { url, child };
}

async function call(url: string, method: string, path: string, body?: unknown): Promise<unknown> {
  const res = await fetch(url + path, {
    method,
    headers: { authorization: `Bearer ${TOKEN}`, 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json: unknown = await res.json();
  if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${JSON.stringify(json)}`);
  return json;
}

async function timeGets(url: string, samples: number): Promise<number[]> {
  const times: number[] = [];
  for (let i = 0; i < samples + 20; i++) {
    const start = performance.now();
    const res = await fetch(url, { headers: { authorization: `Bearer ${TOKEN}` } });
    await res.arrayBuffer();
    if (i >= 20) times.push(performance.now() - start);
  }
  return times;
}

/** A bare node:http server answering the same bytes: what transfer and parsing alone cost. */
async function bareServer(body: Buffer): Promise<{ url: string; close: () => void }> {
  const server = createServer((_req, res) => {
    res.writeHead(200, { 'content-type': 'application/json', 'content-length': body.length });
    res.end(body);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${(server.address() as AddressInfo).port}/`, close: () => server.close() };
}

async function main(): Promise<void> {
  const dataDir = mkdtempSync(join(tmpdir(), 'tarvix-cloud-bench-'));
  const { url, child } = await startCloud(dataDir);
  try {
    const { id: projectId } = (await call(url, 'POST', '/projects', { name: 'Bench' })) as { id: string };
    const [product] = (await call(url, 'GET', `/nodes?projectId=${projectId}`)) as { id: string }[];
    const epics: string[] = [];
    for (let i = 1; i < NODES; i++) {
      const epic = i % 20 === 1;
      const parentId = epic || epics.length === 0 ? product?.id : epics[i % epics.length];
      const { id } = (await call(url, 'POST', '/nodes', {
        projectId,
        parentId,
        kind: epic ? 'epic' : 'feature',
        slug: `node-${i}`,
        title: `Node ${i}`,
      })) as { id: string };
      if (epic) epics.push(id);
    }
    const nodesUrl = `${url}/nodes?projectId=${projectId}`;
    const listing = Buffer.from(
      await (await fetch(nodesUrl, { headers: { authorization: `Bearer ${TOKEN}` } })).arrayBuffer(),
    );
    const bare = await bareServer(listing);

    const nodes = summary(await timeGets(nodesUrl, SAMPLES));
    const health = summary(await timeGets(`${url}/health`, SAMPLES));
    const transfer = summary(await timeGets(bare.url, SAMPLES));
    bare.close();
    console.log(
      `GET /nodes, ${NODES} nodes (${(listing.length / 1024).toFixed(0)} KiB), ${SAMPLES} requests:`,
    );
    console.log(`  median ${ms(nodes.median)}, p99 ${ms(nodes.p99)}`);
    console.log(`  reference GET /health: median ${ms(health.median)}, p99 ${ms(health.p99)}`);
    console.log(
      `  reference bare node:http with the same body: median ${ms(transfer.median)}, p99 ${ms(transfer.p99)}`,
    );
    console.log(
      `  ratio to the bare server: median ${(nodes.median / transfer.median).toFixed(1)}x, p99 ${(nodes.p99 / transfer.p99).toFixed(1)}x`,
    );

    // Reference: the same change with no channel open.
    const quiet: number[] = [];
    for (let i = 0; i < CHANGES + 5; i++) {
      const start = performance.now();
      await call(url, 'PATCH', `/nodes/${product?.id}`, { title: `Quiet ${i}` });
      if (i >= 5) quiet.push(performance.now() - start);
    }

    const wsUrl = `${url.replace(/^http/, 'ws')}/ws/${projectId}?token=${TOKEN}`;
    const sockets = await Promise.all(
      Array.from(
        { length: CHANNELS },
        () =>
          new Promise<WebSocket>((resolve, reject) => {
            const socket = new WebSocket(wsUrl);
            socket.once('open', () => resolve(socket));
            socket.once('error', reject);
          }),
      ),
    );
    const fanOut: number[] = [];
    for (let i = 0; i < CHANGES + 5; i++) {
      let pending = CHANNELS;
      const start = performance.now();
      const all = new Promise<number>((resolve) => {
        for (const socket of sockets) {
          socket.once('message', () => {
            pending -= 1;
            if (pending === 0) resolve(performance.now() - start);
          });
        }
      });
      await call(url, 'PATCH', `/nodes/${product?.id}`, { title: `Bench ${i}` });
      const reached = await all;
      if (i >= 5) fanOut.push(reached);
    }
    for (const socket of sockets) socket.close();
    const spread = summary(fanOut);
    const reply = summary(quiet);
    console.log(`One change notice to ${CHANNELS} open channels, ${CHANGES} changes:`);
    console.log(`  request sent → last channel received: median ${ms(spread.median)}, p99 ${ms(spread.p99)}`);
    console.log(
      `  reference, the same change with no channel open, request → reply: median ${ms(reply.median)}, p99 ${ms(reply.p99)}`,
    );
    console.log(
      `  ratio: median ${(spread.median / reply.median).toFixed(1)}x, p99 ${(spread.p99 / reply.p99).toFixed(1)}x`,
    );
  } finally {
    child.kill();
    rmSync(dataDir, { recursive: true, force: true });
  }
}

main().catch((err: unknown) => {
  console.error(err);
  process.exit(1);
});
