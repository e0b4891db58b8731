import { parseRefs, REF_FORMAT } from '../git/parse';
import { gitOk } from '../git/run';
import { aheadBehind, branchRef } from './checkout';

export const BRANCH_PREFIX = 'tarvix/';

export interface BranchInfo {
  name: string;
  subject: string;
  ahead: number;
  behind: number;
  date: string;
}

/** The open sign-off branches: local or on origin, with commits the base does not have yet. */
export async function signoffBranches(cwd: string, base: string): Promise<BranchInfo[]> {
  const baseRef = await branchRef(cwd, base);
  if (!baseRef) return [];
  const refs = parseRefs(
    await gitOk(cwd, [
      'for-each-ref',
      `--format=${REF_FORMAT}`,
      'refs/heads/tarvix/',
      'refs/remotes/origin/tarvix/',
    ]),
  );
  const byName = new Map<string, (typeof refs)[number]>();
  for (const ref of refs) {
    const name = ref.ref.replace(/^refs\/heads\//, '').replace(/^refs\/remotes\/origin\//, '');
    // The local branch wins over origin's copy.
    if (!byName.has(name) || ref.ref.startsWith('refs/heads/')) byName.set(name, ref);
  }
  const branches: BranchInfo[] = [];
  for (const [name, ref] of byName) {
    if (name === base) continue;
    const { ahead, behind } = await aheadBehind(cwd, baseRef, ref.ref);
    if (ahead === 0) continue;
    branches.push({ name, subject: ref.subject, ahead, behind, date: ref.date });
  }
  return branches.sort((a, b) => b.date.localeCompare(a.date) || a.name.localeCompare(b.name));
}

/** The unified diff of what the branch adds since it left the base. */
export async function branchDiff(cwd: string, baseRef: string, ref: string): Promise<string> {
  return gitOk(cwd, ['diff', '--no-color', '--no-ext-diff', '--no-textconv', `${baseRef}...${ref}`, '--']);
}
