import { type ChildProcess, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';

const main = new URL('../src/main.ts', import.meta.url).pathname;
const dirs: string[] = [];
const children: ChildProcess[] = [];

afterAll(() => {
  for (const child of children) child.kill();
  for (const dir of dirs) rmSync(dir, { recursive: true, force: true });
});

function run(args: string[]) {
  const dataDir = mkdtempSync(join(tmpdir(), 'tarvix-cloud-cli-'));
  dirs.push(dataDir);
  const child = spawn(process.execPath, ['--import', 'tsx', main, '--data', dataDir, ...args], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  children.push(child);
  let out = '';
  child.stdout?.on('data', (chunk: Buffer) => {
    out += chunk.toString();
  });
  child.stderr?.on('data', (chunk: Buffer) => {
    out += chunk.toString();
  });
  return {
    line: (pattern: RegExp) =>
      new Promise<RegExpExecArray>((resolve, reject) => {
        const timer = setInterval(() => {
          const match = pattern.exec(out);
          if (match) {
            clearInterval(timer);
            resolve(match);
          }
        }, 20);
        child.once('exit', () => {
          clearInterval(timer);
          reject(new Error(`ended before ${pattern}: ${out}`));
        });
      }),
    exit: () => new Promise<number | null>((resolve) => child.once('exit', resolve)),
  };
}

describe('command line', () => {
  it('seeds the development organisation, prints the admin token and the real port', async () => {
    const server = run(['--port', '0']);
    const [, token] = await server.line(/access token of admin@tarvix\.dev: (tvx_\S+)/);
    const [, url] = await server.line(/cloud: listening on (http:\/\/127\.0\.0\.1:\d+)\n/);
    expect(url).not.toMatch(/:0$/);
    const me = await fetch(`${url}/me`, { headers: { authorization: `Bearer ${token}` } });
    expect(await me.json()).toMatchObject({
      isAdmin: true,
      tenant: { name: 'Tarvix Dev', domain: 'tarvix.dev' },
    });
  });

  it('refuses a first admin outside the organisation’s domain', async () => {
    const server = run(['--port', '0', '--org-domain', 'acme.test', '--admin-email', 'boss@elsewhere.test']);
    expect(await server.exit()).toBe(2);
  });
});
