import { git, gitMessage } from '../git/run';
import { hasOrigin } from './checkout';
import { withRepoLock } from './lock';

export interface PushResult {
  pushed: boolean;
  pushError: string | null;
}

const PUSH_TIMEOUT_MS = 60_000;

/** Pushes refspecs to origin; a missing origin is not an error, just not pushed. */
export async function pushToOrigin(cwd: string, refspecs: string[]): Promise<PushResult> {
  if (!(await hasOrigin(cwd))) return { pushed: false, pushError: null };
  const result = await git(cwd, ['push', '--porcelain', 'origin', ...refspecs], {
    timeoutMs: PUSH_TIMEOUT_MS,
  });
  if (result.code === 0) return { pushed: true, pushError: null };
  return {
    pushed: false,
    pushError: gitMessage(result.stderr) || gitMessage(result.stdout) || 'push failed',
  };
}

export function fetchOrigin(cwd: string): Promise<{ ok: boolean; error: string | null }> {
  return withRepoLock(cwd, () => fetchUnlocked(cwd));
}

async function fetchUnlocked(cwd: string): Promise<{ ok: boolean; error: string | null }> {
  const result = await git(cwd, ['fetch', '--prune', 'origin'], { timeoutMs: 120_000 });
  return result.code === 0
    ? { ok: true, error: null }
    : { ok: false, error: gitMessage(result.stderr) || 'fetch failed' };
}
