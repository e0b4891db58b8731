import { request } from 'node:http';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { commitFile, pushFromElsewhere, repoWithOrigin, sh, tempDir, write } from './git-fixture';
import { json, startHost, type TestHost } from './host-fixture';

let host: TestHost;

beforeAll(async () => {
  host = await startHost(['http://127.0.0.1:5999']);
});
afterAll(() => host.close());

function rawGet(port: number, path: string, headers: Record<string, string>): Promise<number> {
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port, path, headers }, (res) => {
      res.resume();
      resolve(res.statusCode ?? 0);
    });
    req.on('error', reject);
    req.end();
  });
}

describe('guard', () => {
  it('answers health and the app origins with CORS', async () => {
    const response = await fetch(`${host.url}/health`, { headers: { origin: 'tarvix://localhost' } });
    expect(response.status).toBe(200);
    expect(response.headers.get('access-control-allow-origin')).toBe('tarvix://localhost');
    const extra = await fetch(`${host.url}/health`, { headers: { origin: 'http://127.0.0.1:5999' } });
    expect(extra.headers.get('access-control-allow-origin')).toBe('http://127.0.0.1:5999');
  });

  it.each(['https://evil.example', 'null', 'http://127.0.0.1:1421'])(
    'refuses the origin %s',
    async (origin) => {
      const response = await json(`${host.url}/setup`, { headers: { origin } });
      expect(response).toEqual({ status: 403, body: { error: 'forbidden_origin' } });
      const preflight = await fetch(`${host.url}/health`, { method: 'OPTIONS', headers: { origin } });
      expect(preflight.status).toBe(403);
      expect(preflight.headers.get('access-control-allow-origin')).toBeNull();
    },
  );

  it('keeps CORS on refusals and event streams, so the app can read them', async () => {
    const origin = 'http://127.0.0.1:1420';
    const refused = await fetch(`${host.url}/projects/none/branches`, { headers: { origin } });
    expect(refused.status).toBe(409);
    expect(refused.headers.get('access-control-allow-origin')).toBe(origin);
    const events = await fetch(`${host.url}/runs/unknown/events`, { headers: { origin } });
    expect(events.headers.get('access-control-allow-origin')).toBe(origin);
    expect(events.headers.get('content-type')).toContain('text/event-stream');
    expect(await events.text()).toBe('data: {"type":"done","status":"unknown"}\n\n');
  });

  it.each([
    ['PUT', '/config/projects/p', '{not json', 400, 'invalid_json'],
    ['PUT', '/config/projects/p', '{"repoPath":"   "}', 400, 'invalid_request'],
    ['POST', '/projects/p/branches/merge', '[]', 409, 'repo_not_configured'],
    ['PUT', '/config/projects/__proto__', '{"repoPath":"/tmp"}', 400, 'invalid_request'],
    [
      'PUT',
      '/config/projects/p',
      JSON.stringify({ repoPath: 'x'.repeat(200_000) }),
      413,
      'payload_too_large',
    ],
  ])('refuses %s %s with a bad body', async (method, path, body, status, error) => {
    const response = await fetch(`${host.url}${path}`, {
      method,
      body,
      headers: { 'content-type': 'application/json' },
    });
    expect(response.status).toBe(status);
    expect(((await response.json()) as { error: string }).error).toBe(error);
  });

  it('refuses a Host header that is not its own loopback address', async () => {
    expect(await rawGet(host.port, '/health', { host: `localhost:${host.port}` })).toBe(200);
    expect(await rawGet(host.port, '/health', { host: `attacker.example:${host.port}` })).toBe(403);
    expect(await rawGet(host.port, '/health', { host: '127.0.0.1:1' })).toBe(403);
  });

  it('answers unknown paths with a JSON 404 and bundle checks with nothing ready', async () => {
    expect(await json(`${host.url}/nope`)).toEqual({ status: 404, body: { error: 'not_found' } });
    expect(await json(`${host.url}/bundle/check`, { method: 'POST' })).toMatchObject({
      status: 200,
      body: { ready: false },
    });
  });
});

describe('set-up checks and the linked checkout', () => {
  it('reports the five checks and refuses a folder that is not a checkout', async () => {
    const before = await json(`${host.url}/setup?projectId=p-setup`);
    expect(before.status).toBe(200);
    expect(before.body.platform).toBe(process.platform);
    expect(typeof before.body.claudeLoginCommand).toBe('string');
    const checks = before.body.checks as { id: string; status: string; detail: string }[];
    expect(checks.map((check) => check.id)).toEqual(['git', 'identity', 'repo', 'push', 'claude']);
    expect(checks.map((check) => check.status)).toEqual(['ok', 'ok', 'todo', 'waiting', 'todo']);
    expect(checks[1]?.detail).toBe('Test User <test@example.com>');

    const plain = tempDir();
    const refused = await json(`${host.url}/config/projects/p-setup`, {
      method: 'PUT',
      body: { repoPath: plain },
    });
    expect(refused).toEqual({ status: 400, body: { error: 'not_a_git_repo' } });
    const bare = join(tempDir(), 'bare.git');
    sh(tempDir(), 'init', '-q', '--bare', bare);
    expect(
      (await json(`${host.url}/config/projects/p-setup`, { method: 'PUT', body: { repoPath: bare } })).status,
    ).toBe(400);
    expect(await json(`${host.url}/projects/p-setup/repo`)).toEqual({
      status: 200,
      body: { configured: false, repoPath: null, status: null },
    });

    const { clone } = repoWithOrigin();
    const saved = await json(`${host.url}/config/projects/p-setup`, {
      method: 'PUT',
      body: { repoPath: `  ${join(clone, '.')}  ` },
    });
    expect(saved).toEqual({ status: 200, body: { configured: true, repoPath: clone } });
    const after = await json(`${host.url}/setup?projectId=p-setup`);
    const statuses = Object.fromEntries(
      (after.body.checks as { id: string; status: string }[]).map((check) => [check.id, check.status]),
    );
    expect(statuses).toMatchObject({ repo: 'ok', push: 'ok' });
    // The dry run created nothing on origin.
    expect(sh(clone, 'ls-remote', 'origin')).not.toContain('push-check');
  });

  it('reports branch, dirty paths, .tarvix changes and ahead/behind against origin', async () => {
    const { origin, clone } = repoWithOrigin();
    await json(`${host.url}/config/projects/p-status`, { method: 'PUT', body: { repoPath: clone } });
    commitFile(clone, 'local.txt', 'one\n');
    pushFromElsewhere(origin, 'remote.txt', 'two\n');
    pushFromElsewhere(origin, 'remote2.txt', 'three\n');
    expect((await json(`${host.url}/projects/p-status/fetch`, { method: 'POST' })).status).toBe(200);
    write(clone, 'src/app.ts', 'x\n');
    write(clone, '.tarvix/specs/a/business.md', 'draft\n');
    const repo = await json(`${host.url}/projects/p-status/repo`);
    expect(repo).toEqual({
      status: 200,
      body: {
        configured: true,
        repoPath: clone,
        status: {
          branch: 'main',
          dirty: ['.tarvix/specs/a/business.md', 'src/app.ts'],
          ahead: 1,
          behind: 2,
          remote: 'origin',
          tarvixDirty: ['.tarvix/specs/a/business.md'],
        },
      },
    });
  });

  it('refuses checkout calls for a project without a checkout, and fetch without origin', async () => {
    expect(await json(`${host.url}/projects/none/branches`)).toEqual({
      status: 409,
      body: { error: 'repo_not_configured' },
    });
    const local = tempDir();
    sh(local, 'init', '-q', '-b', 'main');
    commitFile(local, 'a.txt', 'a\n');
    await json(`${host.url}/config/projects/p-local`, { method: 'PUT', body: { repoPath: local } });
    expect(await json(`${host.url}/projects/p-local/fetch`, { method: 'POST' })).toEqual({
      status: 409,
      body: { error: 'no_remote' },
    });
    const repo = await json(`${host.url}/projects/p-local/repo`);
    expect(repo.body.status).toMatchObject({ remote: null, ahead: 0, behind: 0 });
  });
});

describe('sign-off branches', () => {
  async function linked(projectId: string): Promise<{ origin: string; clone: string }> {
    const repo = repoWithOrigin();
    await json(`${host.url}/config/projects/${projectId}`, { method: 'PUT', body: { repoPath: repo.clone } });
    return repo;
  }

  function branchWith(clone: string, branch: string, path: string, content: string): void {
    sh(clone, 'checkout', '-q', '-b', branch, 'main');
    commitFile(clone, path, content, `Sign off ${branch}`);
    sh(clone, 'checkout', '-q', 'main');
  }

  it('lists branches with subject, ahead, behind and date, and diffs them against the base', async () => {
    const { clone } = await linked('p-br');
    branchWith(clone, 'tarvix/signoff-a-business', '.tarvix/specs/a/business.md', '# A\n');
    commitFile(clone, 'main-only.txt', 'm\n');
    sh(clone, 'branch', 'unrelated');
    const listed = await json(`${host.url}/projects/p-br/branches`);
    expect(listed.status).toBe(200);
    expect(listed.body.base).toBe('main');
    const branches = listed.body.branches as Record<string, unknown>[];
    expect(branches).toHaveLength(1);
    expect(branches[0]).toMatchObject({
      name: 'tarvix/signoff-a-business',
      subject: 'Sign off tarvix/signoff-a-business',
      ahead: 1,
      behind: 1,
    });
    expect(Number.isNaN(Date.parse(String(branches[0]?.date)))).toBe(false);

    const diff = await json(`${host.url}/projects/p-br/branches/diff?branch=tarvix/signoff-a-business`);
    expect(diff.body.diff).toContain('+++ b/.tarvix/specs/a/business.md');
    expect(diff.body.diff).toContain('+# A');
    expect(diff.body.diff).not.toContain('main-only');
  });

  it.each([
    ['--output=/tmp/x', 400, 'invalid_branch'],
    ['a..b', 400, 'invalid_branch'],
    ['tarvix/missing', 404, 'branch_not_found'],
  ])('refuses the branch %s', async (branch, status, error) => {
    await linked('p-bad');
    const diff = await json(`${host.url}/projects/p-bad/branches/diff?branch=${encodeURIComponent(branch)}`);
    expect(diff).toEqual({ status, body: { error } });
    const merge = await json(`${host.url}/projects/p-bad/branches/merge`, {
      method: 'POST',
      body: { branch },
    });
    expect(merge).toEqual({ status, body: { error } });
  });

  it('merges into the base, pushes, and drops the branch from the list', async () => {
    const { origin, clone } = await linked('p-merge');
    branchWith(clone, 'tarvix/signoff-b-ux', '.tarvix/specs/b/ux.md', '# B\n');
    sh(clone, 'checkout', '-q', '-b', 'work');
    const merged = await json(`${host.url}/projects/p-merge/branches/merge`, {
      method: 'POST',
      body: { branch: 'tarvix/signoff-b-ux' },
    });
    expect(merged).toEqual({ status: 200, body: { pushed: true, pushError: null } });
    expect(sh(origin, 'show', 'main:.tarvix/specs/b/ux.md')).toBe('# B\n');
    expect(sh(clone, 'log', '-1', '--format=%P', 'main').trim().split(' ')).toHaveLength(2);
    expect(sh(clone, 'branch', '--list', 'tarvix/*').trim()).toBe('');
    expect((await json(`${host.url}/projects/p-merge/branches`)).body.branches).toEqual([]);
    expect(sh(clone, 'status', '--porcelain')).toBe('');
  });

  it('moves a checked-out base forward in the work tree', async () => {
    const { clone } = await linked('p-ff');
    branchWith(clone, 'tarvix/signoff-c-technical', '.tarvix/specs/c/technical.md', '# C\n');
    const merged = await json(`${host.url}/projects/p-ff/branches/merge`, {
      method: 'POST',
      body: { branch: 'tarvix/signoff-c-technical' },
    });
    expect(merged.status).toBe(200);
    expect(sh(clone, 'show', 'HEAD:.tarvix/specs/c/technical.md')).toBe('# C\n');
    expect(sh(clone, 'status', '--porcelain')).toBe('');
  });

  it('refuses a conflicting merge and leaves the checkout as it was', async () => {
    const { clone } = await linked('p-conflict');
    branchWith(clone, 'tarvix/signoff-d-business', 'README.md', '# From the branch\n');
    commitFile(clone, 'README.md', '# From main\n');
    write(clone, 'notes.txt', 'untracked work\n');
    const head = sh(clone, 'rev-parse', 'HEAD');
    const merged = await json(`${host.url}/projects/p-conflict/branches/merge`, {
      method: 'POST',
      body: { branch: 'tarvix/signoff-d-business' },
    });
    expect(merged).toEqual({ status: 409, body: { error: 'merge_conflict' } });
    expect(sh(clone, 'rev-parse', 'HEAD')).toBe(head);
    expect(sh(clone, 'status', '--porcelain')).toBe('?? notes.txt\n');
    expect(sh(clone, 'branch', '--list', 'tarvix/*').trim()).toBe('tarvix/signoff-d-business');
  });

  it('refuses to merge while .tarvix has uncommitted changes', async () => {
    const { clone } = await linked('p-dirty');
    branchWith(clone, 'tarvix/signoff-e-ux', '.tarvix/specs/e/ux.md', '# E\n');
    write(clone, '.tarvix/specs/e/business.md', 'wip\n');
    const merged = await json(`${host.url}/projects/p-dirty/branches/merge`, {
      method: 'POST',
      body: { branch: 'tarvix/signoff-e-ux' },
    });
    expect(merged).toEqual({
      status: 409,
      body: { error: 'tarvix_dirty', paths: ['.tarvix/specs/e/business.md'] },
    });
  });

  it('merges without an origin and says it did not push', async () => {
    const local = tempDir();
    sh(local, 'init', '-q', '-b', 'main');
    commitFile(local, 'a.txt', 'a\n');
    branchWith(local, 'tarvix/signoff-f-ux', 'f.md', 'f\n');
    await json(`${host.url}/config/projects/p-noorigin`, { method: 'PUT', body: { repoPath: local } });
    const merged = await json(`${host.url}/projects/p-noorigin/branches/merge`, {
      method: 'POST',
      body: { branch: 'tarvix/signoff-f-ux' },
    });
    expect(merged).toEqual({ status: 200, body: { pushed: false, pushError: null } });
  });

  it('merges two branches requested at the same time one after the other', async () => {
    const { origin, clone } = await linked('p-two');
    branchWith(clone, 'tarvix/signoff-h-ux', 'h.md', 'h\n');
    branchWith(clone, 'tarvix/signoff-i-ux', 'i.md', 'i\n');
    sh(clone, 'checkout', '-q', '-b', 'work');
    const merges = await Promise.all(
      ['tarvix/signoff-h-ux', 'tarvix/signoff-i-ux'].map((branch) =>
        json(`${host.url}/projects/p-two/branches/merge`, { method: 'POST', body: { branch } }),
      ),
    );
    expect(merges.map((merge) => merge.status)).toEqual([200, 200]);
    expect(sh(origin, 'ls-tree', '--name-only', 'main').split('\n')).toEqual(
      expect.arrayContaining(['h.md', 'i.md']),
    );
  });

  it('reports a failed push as a merge with its push error', async () => {
    const { origin, clone } = await linked('p-pushfail');
    branchWith(clone, 'tarvix/signoff-g-ux', 'g.md', 'g\n');
    pushFromElsewhere(origin, 'elsewhere.txt', 'x\n');
    const merged = await json(`${host.url}/projects/p-pushfail/branches/merge`, {
      method: 'POST',
      body: { branch: 'tarvix/signoff-g-ux' },
    });
    expect(merged.status).toBe(200);
    expect(merged.body.pushed).toBe(false);
    expect(String(merged.body.pushError)).toMatch(/rejected|failed to push/);
  });
});
