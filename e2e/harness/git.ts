import { execFile } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import { promisify } from 'node:util';
import { tempDir } from './services';

const run = promisify(execFile);

// A real checkout with one commit, pushed to a bare "origin" beside it, and a
// local branch `reminders` that carries a technical.md.
export async function gitCheckout(): Promise<{ path: string; remove(): Promise<void> }> {
  const dir = await tempDir('repo');
  const origin = `${dir.path}/origin.git`;
  const work = `${dir.path}/shop`;
  const git = (args: string[], cwd = dir.path) =>
    run('git', args, {
      cwd,
      env: {
        ...process.env,
        GIT_AUTHOR_NAME: 'E2E',
        GIT_AUTHOR_EMAIL: 'e2e@example.com',
        GIT_COMMITTER_NAME: 'E2E',
        GIT_COMMITTER_EMAIL: 'e2e@example.com',
      },
    });
  await git(['init', '--bare', '-b', 'main', origin]);
  await git(['clone', origin, work]);
  await git(['symbolic-ref', 'HEAD', 'refs/heads/main'], work);
  await git(['commit', '--allow-empty', '-m', 'start'], work);
  await git(['push', '-u', 'origin', 'main'], work);
  await git(['checkout', '-b', 'reminders'], work);
  await writeFile(`${work}/technical.md`, '# Reminders\n\nA nightly job sends the reminders.\n');
  await git(['add', 'technical.md'], work);
  await git(['commit', '-m', 'technical notes'], work);
  await git(['checkout', 'main'], work);
  return { path: work, remove: dir.remove };
}
