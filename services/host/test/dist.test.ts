import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { tempDir } from './git-fixture';

const root = resolve(import.meta.dirname, '..');

describe('the built host', () => {
  it('runs as one file with no packages beside it and says where it listens', async () => {
    execFileSync(process.execPath, ['build.mjs'], { cwd: root });
    const folder = tempDir('tarvix-dist-');
    copyFileSync(join(root, 'dist/index.mjs'), join(folder, 'index.mjs'));
    const child = spawn(process.execPath, ['index.mjs', '--port', '0'], {
      cwd: folder,
      env: { ...process.env, TARVIX_HOME: join(folder, 'home'), TARVIX_NATIVE_VERSION: '0.2.2' },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    try {
      const url = await new Promise<string>((done, fail) => {
        let out = '';
        child.stdout.on('data', (chunk: Buffer) => {
          out += chunk.toString();
          const match = /host: listening on (http:\/\/127\.0\.0\.1:\d+)\n/.exec(out);
          if (match?.[1]) done(match[1]);
        });
        child.on('exit', (code) => fail(new Error(`host exited with ${code}`)));
      });
      const health = await fetch(`${url}/health`);
      expect(health.status).toBe(200);
      expect(await health.json()).toMatchObject({ ok: true, version: '0.2.2' });
    } finally {
      child.kill();
    }
  });
});
