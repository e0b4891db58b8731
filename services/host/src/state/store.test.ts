import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { StateStore } from './store';

function home(): string {
  const dir = join(tmpdir(), `tarvix-store-${Math.random().toString(36).slice(2)}`);
  mkdirSync(dir, { recursive: true });
  return dir;
}

describe('StateStore', () => {
  it('keeps repository paths and runs across restarts, leaving no temp files', () => {
    const dir = home();
    const store = new StateStore(dir);
    store.setRepoPath('p1', '/code/shop');
    store.putRun({
      id: 'r1',
      projectId: 'p1',
      layerId: null,
      kind: 'inspect',
      status: 'running',
      startedAt: '2026-01-01T00:00:00.000Z',
      endedAt: null,
      error: null,
    });
    const again = new StateStore(dir);
    expect(again.repoPath('p1')).toBe('/code/shop');
    expect(again.repoPath('toString')).toBeNull();
    expect(again.run('r1')?.status).toBe('running');
    expect(readdirSync(join(dir, 'host'))).toEqual(['state.json']);
  });

  it('sets an unreadable file aside instead of overwriting it', () => {
    const dir = home();
    mkdirSync(join(dir, 'host'));
    writeFileSync(join(dir, 'host', 'state.json'), '{"projects": 42');
    const store = new StateStore(dir);
    expect(store.repoPath('p1')).toBeNull();
    store.setRepoPath('p1', '/x');
    const names = readdirSync(join(dir, 'host')).sort();
    expect(names).toHaveLength(2);
    const aside = names.find((name) => name.startsWith('state.json.unreadable-')) as string;
    expect(readFileSync(join(dir, 'host', aside), 'utf8')).toBe('{"projects": 42');
  });
});
