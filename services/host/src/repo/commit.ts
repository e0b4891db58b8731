import { randomBytes } from 'node:crypto';
import { rm } from 'node:fs/promises';
import { resolve } from 'node:path';
import { git, gitOk } from '../git/run';
import { HttpError } from '../http/errors';
import { currentBranch, revParse } from './checkout';
import { withRepoLock } from './lock';
import { isSafeRepoPath } from './paths';

export interface FileWrite {
  path: string;
  content: string;
}

const ZERO = '0000000000000000000000000000000000000000';

/**
 * Commits files on a branch without touching the user's work tree or index:
 * the tree is built in a private index from the branch's tip (or `from` when
 * the branch does not exist yet) and the branch ref is moved to the new commit.
 */
export function commitOnBranch(
  cwd: string,
  options: { branch: string; from: string; files: FileWrite[]; message: string },
): Promise<string> {
  return withRepoLock(cwd, () => commitUnlocked(cwd, options));
}

async function commitUnlocked(
  cwd: string,
  options: { branch: string; from: string; files: FileWrite[]; message: string },
): Promise<string> {
  for (const file of options.files) {
    if (!isSafeRepoPath(file.path)) throw new Error(`unsafe path in commit: ${file.path}`);
  }
  if ((await currentBranch(cwd)) === options.branch) throw new HttpError(409, 'branch_checked_out');
  const ref = `refs/heads/${options.branch}`;
  const old = await revParse(cwd, ref);
  const parent = old ?? (await revParse(cwd, options.from));
  if (!parent) throw new HttpError(409, 'branch_not_found');
  const index = resolve(
    cwd,
    (await gitOk(cwd, ['rev-parse', '--git-path', `tarvix-index-${randomBytes(6).toString('hex')}`])).trim(),
  );
  const env = { GIT_INDEX_FILE: index };
  try {
    await gitOk(cwd, ['read-tree', parent], { env });
    for (const file of options.files) {
      const oid = (await gitOk(cwd, ['hash-object', '-w', '--stdin'], { input: file.content })).trim();
      await gitOk(cwd, ['update-index', '--add', '--cacheinfo', `100644,${oid},${file.path}`], { env });
    }
    const tree = (await gitOk(cwd, ['write-tree'], { env })).trim();
    const commit = await commitTree(cwd, tree, [parent], options.message);
    await gitOk(cwd, ['update-ref', '-m', 'tarvix: commit', ref, commit, old ?? ZERO]);
    return commit;
  } finally {
    await rm(index, { force: true });
  }
}

export async function commitTree(
  cwd: string,
  tree: string,
  parents: string[],
  message: string,
): Promise<string> {
  const args = ['commit-tree', tree];
  for (const parent of parents) args.push('-p', parent);
  const result = await git(cwd, args, { input: message });
  if (result.code !== 0) {
    if (/tell me who you are|empty ident|unable to auto-detect email/i.test(result.stderr)) {
      throw new HttpError(409, 'git_identity_missing');
    }
    throw new Error(`git commit-tree failed: ${result.stderr.trim()}`);
  }
  return result.stdout.trim();
}

export interface TreeFile {
  path: string;
  oid: string;
}

/** Every file (blob) of a commit's tree. */
export async function listFiles(cwd: string, ref: string): Promise<TreeFile[]> {
  const out = await gitOk(cwd, ['ls-tree', '-r', '-z', '--full-tree', ref]);
  const files: TreeFile[] = [];
  for (const entry of out.split('\0')) {
    const match = /^\d+ blob ([0-9a-f]+)\t(.+)$/s.exec(entry);
    if (match?.[1] && match[2]) files.push({ oid: match[1], path: match[2] });
  }
  return files;
}

export async function readBlob(cwd: string, oid: string): Promise<string> {
  return gitOk(cwd, ['cat-file', 'blob', oid]);
}
