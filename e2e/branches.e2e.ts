import { execFile } from 'node:child_process';
import { dirname } from 'node:path';
import { promisify } from 'node:util';
import { expect, test } from '@playwright/test';
import { gitCheckout } from './harness/git';
import { callService, HOST_URL, newProject, openProjectAt, saveDraft } from './harness/seed';

const git = promisify(execFile);

/** A project whose product's business layer is signed off and committed on its sign-off branch. */
async function signedOffShop(repoPath: string, draftMd: string) {
  const product = await newProject('Branches');
  const layerId = product.layers.business;
  if (!layerId) throw new Error('the new project has no business layer');
  await saveDraft(layerId, draftMd);
  await callService(HOST_URL, 'PUT', `/config/projects/${product.projectId}`, { repoPath });
  const { branch } = await callService<{ branch: string }>(
    HOST_URL,
    'POST',
    `/projects/${product.projectId}/layers/${layerId}/publish`,
    { force: false },
  );
  return { projectId: product.projectId, branch, file: `.tarvix/specs/${product.slug}/business.md` };
}

test('a sign-off branch is reviewed as a diff and merged into the base, which is pushed', async ({
  browser,
}) => {
  const checkout = await gitCheckout();
  try {
    const shop = await signedOffShop(checkout.path, '# Goal\n\nRemind customers.\n');
    const page = await openProjectAt(browser, shop.projectId, { view: 'branches' });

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
    await page.context().close();
  } finally {
    await checkout.remove();
  }
});
