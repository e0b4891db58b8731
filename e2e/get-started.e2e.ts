import { expect, test } from '@playwright/test';
import { e2eEnv } from './harness/env';
import { nameIfAsked, openApp, signInWithToken } from './harness/flows';
import { gitCheckout } from './harness/git';

const env = e2eEnv();

test('Get started links the checkout, inspects it and leads to the drafts', async ({ page }) => {
  const checkout = await gitCheckout();
  try {
    await openApp(page, env);
    await signInWithToken(page, env.adminToken);
    await nameIfAsked(page, 'Ada');
    await page.getByPlaceholder('New project').fill('Garden');
    await page.getByRole('button', { name: 'Create' }).click();
    const setup = page.getByRole('dialog', { name: 'Set up this computer' });
    await setup.getByRole('button', { name: 'Close' }).click();

    const inspect = page.getByRole('button', { name: 'Inspect repository' });
    await expect(inspect).toBeDisabled();
    await expect(page.getByRole('button', { name: 'Open product drafts' })).toBeDisabled();
    const link = page.getByRole('button', { name: 'Link repository' });
    await expect(link).toBeDisabled();
    await page.getByLabel('Repository path').fill(checkout.path);
    await link.click();
    await expect(page.getByText(checkout.path, { exact: true })).toBeVisible();

    // Claude is not signed in here: the step says so and offers the set-up check.
    await page.getByRole('button', { name: 'Open the setup check' }).click();
    await expect(setup).toBeVisible();
    await setup.getByRole('button', { name: 'Close' }).click();

    await inspect.click();
    const again = page.getByRole('button', { name: 'Inspect again' });
    const failure = page.getByText(/^The inspection /);
    await expect(again.or(failure)).toBeVisible({ timeout: 60_000 });
    if (await failure.isVisible()) throw new Error(`inspection failed: ${await failure.textContent()}`);

    await expect(page.getByRole('button', { name: 'Review and merge maps' })).toBeEnabled();
    await page.getByRole('button', { name: 'Open product drafts' }).click();
    await expect(page.getByRole('heading', { name: 'Garden' })).toBeVisible();
  } finally {
    await checkout.remove();
  }
});
