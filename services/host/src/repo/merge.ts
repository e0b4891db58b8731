import { git, gitOk } from '../git/run';
import { HttpError } from '../http/errors';
import { branchRef, currentBranch, refExists, revParse } from './checkout';
import { commitTree } from './commit';
import { withRepoLock } from './lock';
import { type PushResult, pushToOrigin } from './remote';

/**
 * Merges a branch into the base without going through the user's work tree:
 * git computes the merged tree in memory, so a conflict leaves the checkout
 * exactly as it was. When the base is checked out, the work tree is moved
 * forward to the merge with a fast-forward that refuses to overwrite edits.
 */
export function mergeIntoBase(cwd: string, base: string, branch: string): Promise<PushResult> {
  return withRepoLock(cwd, () => mergeUnlocked(cwd, base, branch));
}

async function mergeUnlocked(cwd: string, base: string, branch: string): Promise<PushResult> {
  const ref = await branchRef(cwd, branch);
  if (!ref) throw new HttpError(404, 'branch_not_found');
  const baseLocal = `refs/heads/${base}`;
  const baseRef = (await refExists(cwd, baseLocal)) ? baseLocal : await branchRef(cwd, base);
  if (!baseRef) throw new HttpError(409, 'no_base_branch');
  const baseOid = (await revParse(cwd, baseRef)) as string;
  const branchOid = (await revParse(cwd, ref)) as string;

  const alreadyIn = await git(cwd, ['merge-base', '--is-ancestor', branchOid, baseOid]);
  let merged = baseOid;
  if (alreadyIn.code !== 0) {
    const result = await git(cwd, ['merge-tree', '--write-tree', '--no-messages', baseOid, branchOid]);
    if (result.code === 1) throw new HttpError(409, 'merge_conflict');
    if (result.code !== 0) throw new Error(`git merge-tree failed: ${result.stderr.trim()}`);
    const tree = result.stdout.split('\n')[0]?.trim() ?? '';
    merged = await commitTree(cwd, tree, [baseOid, branchOid], `Merge branch '${branch}' into ${base}\n`);
    if ((await currentBranch(cwd)) === base) {
      const forward = await git(cwd, ['merge', '--ff-only', '--quiet', merged]);
      if (forward.code !== 0) throw new HttpError(409, 'checkout_dirty');
    } else {
      const old = baseRef === baseLocal ? baseOid : '0000000000000000000000000000000000000000';
      await gitOk(cwd, ['update-ref', '-m', `tarvix: merge ${branch}`, baseLocal, merged, old]);
    }
  }

  const pushed = await pushToOrigin(cwd, [`${baseLocal}:refs/heads/${base}`]);
  // The merged branch is done with: drop it here, and on origin once the base is there.
  if ((await currentBranch(cwd)) !== branch && (await refExists(cwd, `refs/heads/${branch}`))) {
    await gitOk(cwd, ['update-ref', '-d', `refs/heads/${branch}`]);
  }
  if (pushed.pushed && (await refExists(cwd, `refs/remotes/origin/${branch}`))) {
    await pushToOrigin(cwd, [`:refs/heads/${branch}`]);
  }
  return pushed;
}
