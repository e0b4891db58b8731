import { execFile } from 'node:child_process';
import { dirname } from 'node:path';
import { promisify } from 'node:util';
import { expect, test } from '@playwright/test';
import { e2eEnv } from './harness/env';
import { openApp, signInWithToken } from './harness/flows';
import { gitCheckout } from './harness/git';
import { HOST_PORT } from './harness/services';

const env = e2eEnv();
const git = promisify(execFile);
const HOST = `http://127.0.0.1:${HOST_PORT}`;

// Preconditions go straight to the services; the review and the merge are walked in the page.

async function call<T>(base: string, method: string, path: string, body?: unknown): Promise<T> {
  const reply = await fetch(`${base}${path}`, {
    method,
    headers: {
      authorization: `Bearer ${env.adminToken}`,
      'x-tarvix-server': env.cloud,
      'content-type': 'application/json',
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!reply.ok) throw new Error(`${method} ${path} answered ${reply.status}: ${await reply.text()}`);
  return (await reply.json()) as T;
}

/** A project whose product's business layer is signed off and committed on its sign-off branch. */
async function signedOffShop(repoPath: string, draftMd: string) {
  await call(env.cloud, 'PATCH', '/me', { name: 'Ada' });
  const { id: projectId } = await call<{ id: string }>(env.cloud, 'POST', '/projects', {
    name: 'Branches',
    roles: ['po'],
    repoUrl: null,
  });
  const [product] = await call<{ slug: string; layers: { id: string; kind: string }[] }[]>(
    env.cloud,
    'GET',
    `/nodes?projectId=${projectId}`,
  );
  if (!product) throw new Error('the new project has no product node');
  const layerId = product.layers.find((l) => l.kind === 'business')?.id ?? '';
  const layer = await call<{ draftHash: string }>(env.cloud, 'GET', `/layers/${layerId}`);
  await call(env.cloud, 'PUT', `/layers/${layerId}/draft`, { draftMd, baseHash: layer.draftHash });
  await call(HOST, 'PUT', `/config/projects/${projectId}`, { repoPath });
  const { branch } = await call<{ branch: string }>(
    HOST,
    'POST',
    `/projects/${projectId}/layers/${layerId}/publish`,
    { force: false },
  );
  return { projectId, branch, file: `.tarvix/specs/${product.slug}/business.md` };
}

test('a sign-off branch is reviewed as a diff and merged into the base, which is pushed', async ({
  browser,
}) => {
  const checkout = await gitCheckout();
  try {
    const shop = await signedOffShop(checkout.path, '# Goal\n\nRemind customers.\n');
    const context = await browser.newContext();
    await context.addInitScript((projectId) => {
      if (localStorage.getItem('tarvix.project')) return;
      localStorage.setItem('tarvix.project', projectId);
      localStorage.setItem(`tarvix.route.${projectId}`, JSON.stringify({ view: 'branches' }));
      localStorage.setItem(`tarvix.setup.${projectId}`, 'seen');
    }, shop.projectId);
    const page = await context.newPage();
    await openApp(page, env);
    await signInWithToken(page, env.adminToken);

    await expect(
      page.getByRole('navigation', { name: 'Views' }).getByRole('button', { name: /^Sign-off branches/ }),
    ).toHaveText('Sign-off branches1');
    await expect(page.getByText(/^into main/)).toHaveText('into main · up to date');
    const row = page.getByRole('button', { name: new RegExp(`^${shop.branch}`) });
    await expect(row).toContainText('1 commit · ');
    await row.click();
    const diff = page.getByRole('region', { name: 'Diff' });
    await expect(diff.getByText('+Remind customers.', { exact: true })).toBeVisible();
    await expect(diff.getByText(`+++ b/${shop.file}`, { exact: true })).toBeVisible();

    await page.getByRole('button', { name: 'Merge into main' }).click();
    await expect(page.getByText(`Merged ${shop.branch} into main`, { exact: true })).toBeVisible();
    await expect(page.getByText('Pushed to origin', { exact: true })).toBeVisible();
    await expect(page.getByText('Select a branch to review its changes.')).toBeVisible();
    await expect(page.getByText('No open sign-off branches. Signing off a layer creates one.')).toBeVisible();

    // The base has the signed-off draft, here and on origin.
    const show = (args: string[]) => git('git', args, { cwd: checkout.path }).then((r) => r.stdout);
    expect(await show(['show', `main:${shop.file}`])).toBe('# Goal\n\nRemind customers.\n');
    const origin = `${dirname(checkout.path)}/origin.git`;
    expect(await show([`--git-dir=${origin}`, 'show', `main:${shop.file}`])).toBe(
      '# Goal\n\nRemind customers.\n',
    );
    await context.close();
  } finally {
    await checkout.remove();
  }
});
