import { homedir } from 'node:os';
import { Hono } from 'hono';
import { z } from 'zod';
import type { HostContext } from '../context';
import { isValidBranchName } from '../git/refname';
import { HttpError, parseBody } from '../http/errors';
import { branchDiff, signoffBranches } from '../repo/branches';
import { branchRef, checkoutRoot, repoStatus } from '../repo/checkout';
import { mergeIntoBase } from '../repo/merge';
import { projectCheckout, requireBase } from '../repo/project';
import { fetchOrigin } from '../repo/remote';
import { runEventStream } from '../runs/sse';
import { runChecks } from '../setup/checks';
import { isPlainKey } from '../state/store';

const RepoPathBody = z.object({ repoPath: z.string().trim().min(1).max(4096) });
const BranchBody = z.object({ branch: z.string() });

function branchName(value: string | undefined): string {
  if (value === undefined || !isValidBranchName(value)) throw new HttpError(400, 'invalid_branch');
  return value;
}

async function jsonBody(c: { req: { json: () => Promise<unknown> } }): Promise<unknown> {
  try {
    return await c.req.json();
  } catch {
    throw new HttpError(400, 'invalid_json');
  }
}

/** Calls without credentials: health, set-up, the checkout, its branches, and run events. */
export function plainRoutes(ctx: HostContext): Hono {
  const app = new Hono();

  app.get('/health', (c) => c.json({ ok: true, version: ctx.env.nativeVersion, bundle: ctx.env.bundle }));

  app.get('/setup', async (c) => {
    const projectId = c.req.query('projectId');
    const repoPath = projectId ? ctx.state.repoPath(projectId) : null;
    return c.json(await runChecks(repoPath, Boolean(projectId)));
  });

  app.put('/config/projects/:projectId', async (c) => {
    if (!isPlainKey(c.req.param('projectId'))) throw new HttpError(400, 'invalid_request');
    const { repoPath } = parseBody(RepoPathBody, await jsonBody(c));
    const expanded = repoPath === '~' || repoPath.startsWith('~/') ? homedir() + repoPath.slice(1) : repoPath;
    const root = await checkoutRoot(expanded);
    if (!root) throw new HttpError(400, 'not_a_git_repo');
    ctx.state.setRepoPath(c.req.param('projectId'), root);
    return c.json({ configured: true, repoPath: root });
  });

  app.get('/projects/:projectId/repo', async (c) => {
    const repoPath = ctx.state.repoPath(c.req.param('projectId'));
    if (!repoPath) return c.json({ configured: false, repoPath: null, status: null });
    const root = await checkoutRoot(repoPath);
    if (!root) return c.json({ configured: true, repoPath, status: null, error: 'not_a_git_repo' });
    return c.json({ configured: true, repoPath, status: await repoStatus(root) });
  });

  app.get('/projects/:projectId/branches', async (c) => {
    const cwd = await projectCheckout(ctx, c.req.param('projectId'));
    const base = await requireBase(cwd);
    return c.json({ base, branches: await signoffBranches(cwd, base) });
  });

  app.get('/projects/:projectId/branches/diff', async (c) => {
    const cwd = await projectCheckout(ctx, c.req.param('projectId'));
    const branch = branchName(c.req.query('branch'));
    const base = await requireBase(cwd);
    const [ref, baseRef] = [await branchRef(cwd, branch), await branchRef(cwd, base)];
    if (!ref || !baseRef) throw new HttpError(404, 'branch_not_found');
    return c.json({ diff: await branchDiff(cwd, baseRef, ref) });
  });

  app.post('/projects/:projectId/branches/merge', async (c) => {
    const cwd = await projectCheckout(ctx, c.req.param('projectId'));
    const branch = branchName(parseBody(BranchBody, await jsonBody(c)).branch);
    const status = await repoStatus(cwd);
    if (status.tarvixDirty.length > 0)
      throw new HttpError(409, 'tarvix_dirty', { paths: status.tarvixDirty });
    const base = await requireBase(cwd);
    if (branch === base) throw new HttpError(400, 'invalid_branch');
    return c.json(await mergeIntoBase(cwd, base, branch));
  });

  app.post('/projects/:projectId/fetch', async (c) => {
    const cwd = await projectCheckout(ctx, c.req.param('projectId'));
    const status = await repoStatus(cwd);
    if (!status.remote) throw new HttpError(409, 'no_remote');
    const result = await fetchOrigin(cwd);
    if (!result.ok) throw new HttpError(502, 'fetch_failed', { message: result.error });
    return c.json({ ok: true });
  });

  app.get('/runs/:runId/events', (c) => runEventStream(c, ctx.runs, ctx.state, c.req.param('runId')));

  // Preparing bundles comes with self-update; until then nothing is ever ready.
  app.post('/bundle/check', (c) => c.json({ ready: false, notes: null }));

  return app;
}
