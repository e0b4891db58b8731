import { homedir } from 'node:os';
import { git, redactUrls } from '../git/run';
import { checkoutRoot, hasOrigin } from '../repo/checkout';
import { type ClaudeState, claudeLoginCommand, claudeState } from './claude';

export type CheckStatus = 'ok' | 'todo' | 'waiting';

export interface Check {
  id: 'git' | 'identity' | 'repo' | 'push' | 'claude';
  status: CheckStatus;
  detail: string;
}

export interface SetupReply {
  platform: string;
  claudeLoginCommand: string;
  checks: Check[];
  harness: 'claude' | 'offline';
}

const PUSH_CHECK_TIMEOUT_MS = 20_000;

async function gitCheck(): Promise<Check> {
  const result = await git(homedir(), ['--version']);
  if (result.code === 0) return { id: 'git', status: 'ok', detail: result.stdout.trim() };
  return { id: 'git', status: 'todo', detail: 'git was not found on this computer' };
}

async function identityCheck(cwd: string): Promise<Check> {
  const name = (await git(cwd, ['config', 'user.name'])).stdout.trim();
  const email = (await git(cwd, ['config', 'user.email'])).stdout.trim();
  if (name && email) return { id: 'identity', status: 'ok', detail: `${name} <${email}>` };
  const missing = [name ? null : 'user.name', email ? null : 'user.email'].filter(Boolean).join(' and ');
  return { id: 'identity', status: 'todo', detail: `git has no ${missing} yet` };
}

async function pushCheck(root: string | null): Promise<Check> {
  if (!root) return { id: 'push', status: 'waiting', detail: 'Waiting for the repository to be linked' };
  if (!(await hasOrigin(root))) {
    return { id: 'push', status: 'todo', detail: 'The repository has no origin remote to push to' };
  }
  // A dry-run push of a new ref asks origin for write access without changing anything.
  const result = await git(
    root,
    ['push', '--dry-run', '--porcelain', 'origin', 'HEAD:refs/heads/tarvix/push-check'],
    {
      timeoutMs: PUSH_CHECK_TIMEOUT_MS,
      env: process.env.GIT_SSH_COMMAND ? {} : { GIT_SSH_COMMAND: 'ssh -o BatchMode=yes' },
    },
  );
  if (result.code === 0) return { id: 'push', status: 'ok', detail: 'origin accepts pushes' };
  const reason = result.stderr
    .split('\n')
    .map((line) => line.trim())
    .find((line) => /^(fatal|error|remote):/.test(line));
  return { id: 'push', status: 'todo', detail: reason ? redactUrls(reason) : 'origin refused a test push' };
}

function claudeCheck(state: ClaudeState): Check {
  if (!state.program) {
    return {
      id: 'claude',
      status: 'todo',
      detail: 'Claude Code is not installed; agents use the built-in offline harness',
    };
  }
  if (!state.signedIn) {
    return { id: 'claude', status: 'todo', detail: `Claude Code (${state.program}) is not signed in` };
  }
  return { id: 'claude', status: 'ok', detail: `Claude Code is signed in (${state.program})` };
}

export async function runChecks(repoPath: string | null, projectGiven: boolean): Promise<SetupReply> {
  const [gitResult, claude] = await Promise.all([gitCheck(), claudeState()]);
  const root = repoPath ? await checkoutRoot(repoPath) : null;
  let repo: Check;
  if (root) repo = { id: 'repo', status: 'ok', detail: root };
  else if (repoPath)
    repo = { id: 'repo', status: 'todo', detail: `${repoPath} is not a git checkout any more` };
  else if (projectGiven)
    repo = { id: 'repo', status: 'todo', detail: 'No local checkout is linked to this project' };
  else repo = { id: 'repo', status: 'waiting', detail: 'Open a project to check its repository' };
  const gitReady = gitResult.status === 'ok';
  const [identity, push] = gitReady
    ? await Promise.all([identityCheck(root ?? homedir()), pushCheck(root)])
    : [
        { id: 'identity' as const, status: 'waiting' as const, detail: 'Waiting for git' },
        { id: 'push' as const, status: 'waiting' as const, detail: 'Waiting for git' },
      ];
  const claudeResult = claudeCheck(claude);
  return {
    platform: process.platform,
    claudeLoginCommand: claudeLoginCommand(claude),
    checks: [gitResult, identity, repo, push, claudeResult],
    harness: claudeResult.status === 'ok' ? 'claude' : 'offline',
  };
}
