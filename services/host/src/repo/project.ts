import type { HostContext } from '../context';
import { HttpError } from '../http/errors';
import { baseBranch, checkoutRoot } from './checkout';

/** The checkout linked to a project; refuses when none is linked or it is gone. */
export async function projectCheckout(ctx: HostContext, projectId: string): Promise<string> {
  const repoPath = ctx.state.repoPath(projectId);
  if (!repoPath) throw new HttpError(409, 'repo_not_configured');
  const root = await checkoutRoot(repoPath);
  if (!root) throw new HttpError(409, 'not_a_git_repo');
  return root;
}

export async function requireBase(cwd: string): Promise<string> {
  const base = await baseBranch(cwd);
  if (!base) throw new HttpError(409, 'no_base_branch');
  return base;
}
