import { realpath, stat } from 'node:fs/promises';
import { resolve } from 'node:path';
import { parseLeftRight, parseStatusV2 } from '../git/parse';
import { git, gitOk } from '../git/run';

export const TARVIX_DIR = '.tarvix';

/** The top folder of a non-bare git work tree at `path`, or null. */
export async function checkoutRoot(path: string): Promise<string | null> {
  let folder: string;
  try {
    folder = await realpath(resolve(path));
    if (!(await stat(folder)).isDirectory()) return null;
  } catch {
    return null;
  }
  const result = await git(folder, ['rev-parse', '--is-inside-work-tree', '--show-toplevel']);
  if (result.code !== 0) return null;
  const [inside, top] = result.stdout.split('\n');
  return inside === 'true' && top ? top : null;
}

export async function hasOrigin(cwd: string): Promise<boolean> {
  const remotes = await gitOk(cwd, ['remote']);
  return remotes.split('\n').includes('origin');
}

export async function refExists(cwd: string, ref: string): Promise<boolean> {
  const result = await git(cwd, ['rev-parse', '--verify', '--quiet', `${ref}^{commit}`]);
  return result.code === 0;
}

export async function revParse(cwd: string, ref: string): Promise<string | null> {
  const result = await git(cwd, ['rev-parse', '--verify', '--quiet', `${ref}^{commit}`]);
  return result.code === 0 ? result.stdout.trim() : null;
}

export async function aheadBehind(
  cwd: string,
  base: string,
  ref: string,
): Promise<{ ahead: number; behind: number }> {
  const { left, right } = parseLeftRight(
    await gitOk(cwd, ['rev-list', '--left-right', '--count', `${base}...${ref}`]),
  );
  return { ahead: right, behind: left };
}

export interface RepoStatus {
  branch: string | null;
  dirty: string[];
  ahead: number;
  behind: number;
  remote: string | null;
  tarvixDirty: string[];
}

export async function repoStatus(cwd: string): Promise<RepoStatus> {
  const parsed = parseStatusV2(
    await gitOk(cwd, ['status', '--porcelain=v2', '--branch', '-z', '--untracked-files=all']),
  );
  const origin = await hasOrigin(cwd);
  let { ahead, behind } = parsed;
  // Without an upstream, compare with the branch of the same name on origin.
  if (
    !parsed.upstream &&
    parsed.branch &&
    origin &&
    (await refExists(cwd, `refs/remotes/origin/${parsed.branch}`))
  ) {
    ({ ahead, behind } = await aheadBehind(cwd, `refs/remotes/origin/${parsed.branch}`, 'HEAD'));
  }
  return {
    branch: parsed.branch,
    dirty: parsed.paths,
    ahead,
    behind,
    remote: origin ? 'origin' : null,
    tarvixDirty: parsed.paths.filter((path) => path === TARVIX_DIR || path.startsWith(`${TARVIX_DIR}/`)),
  };
}

export async function currentBranch(cwd: string): Promise<string | null> {
  const result = await git(cwd, ['symbolic-ref', '--quiet', '--short', 'HEAD']);
  return result.code === 0 ? result.stdout.trim() : null;
}

/**
 * The branch sign-offs are merged into: origin's default branch, else a local
 * main or master, else the branch checked out.
 */
export async function baseBranch(cwd: string): Promise<string | null> {
  const originHead = await git(cwd, ['symbolic-ref', '--quiet', '--short', 'refs/remotes/origin/HEAD']);
  if (originHead.code === 0) {
    const name = originHead.stdout.trim().replace(/^origin\//, '');
    if (name) return name;
  }
  for (const name of ['main', 'master']) {
    if ((await refExists(cwd, `refs/heads/${name}`)) || (await refExists(cwd, `refs/remotes/origin/${name}`)))
      return name;
  }
  const current = await currentBranch(cwd);
  if (current && !current.startsWith('tarvix/') && (await refExists(cwd, `refs/heads/${current}`)))
    return current;
  return null;
}

/** The full ref of a branch: local first, then origin's; null when neither exists. */
export async function branchRef(cwd: string, name: string): Promise<string | null> {
  for (const ref of [`refs/heads/${name}`, `refs/remotes/origin/${name}`]) {
    if (await refExists(cwd, ref)) return ref;
  }
  return null;
}
