import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';

export function tempDir(prefix = 'tarvix-host-'): string {
  return mkdtempSync(join(tmpdir(), prefix));
}

export function sh(cwd: string, ...args: string[]): string {
  return execFileSync('git', args, { cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

export function write(root: string, path: string, content: string): void {
  mkdirSync(dirname(join(root, path)), { recursive: true });
  writeFileSync(join(root, path), content);
}

export function commitFile(root: string, path: string, content: string, message = `edit ${path}`): void {
  write(root, path, content);
  sh(root, 'add', '--', path);
  sh(root, 'commit', '-q', '-m', message);
}

/** A bare origin with one commit on main, and a clone of it that tracks origin/main. */
export function repoWithOrigin(): { origin: string; clone: string } {
  const base = tempDir();
  const origin = join(base, 'origin.git');
  sh(base, 'init', '-q', '--bare', '-b', 'main', origin);
  const seed = join(base, 'seed');
  sh(base, 'init', '-q', '-b', 'main', seed);
  commitFile(seed, 'README.md', '# Demo\n', 'initial');
  sh(seed, 'remote', 'add', 'origin', origin);
  sh(seed, 'push', '-q', 'origin', 'main');
  const clone = join(base, 'clone');
  sh(base, 'clone', '-q', origin, clone);
  return { origin, clone };
}

/** A second clone that pushes a commit to origin, so the first falls behind after a fetch. */
export function pushFromElsewhere(origin: string, path: string, content: string): void {
  const other = join(tempDir(), 'other');
  sh(dirname(other), 'clone', '-q', origin, other);
  commitFile(other, path, content);
  sh(other, 'push', '-q', 'origin', 'HEAD');
}
