import { expect, type Page } from '@playwright/test';
import type { E2eEnv } from './env';

// Opens the UI pointed at the test's cloud server.
export async function openApp(page: Page, env: E2eEnv): Promise<void> {
  await page.goto(`${env.ui}/?server=${encodeURIComponent(env.cloud)}`);
}

export async function signInWithToken(page: Page, token: string): Promise<void> {
  await expect(page.getByRole('heading', { name: 'Sign in to Tarvix' })).toBeVisible();
  await page.getByRole('button', { name: 'Use an access token' }).click();
  await page.getByLabel('Token').fill(`  ${token} `);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
}

// A fresh account is asked for its name first; the seeded admin may be too.
// The project list also shows while the user's own record is loading, so it
// counts as "already named" only once it shows that name; until then the
// welcome screen may still replace it.
export async function nameIfAsked(page: Page, name: string): Promise<void> {
  const welcome = page.getByRole('heading', { name: 'Welcome to Tarvix' });
  const projects = page.getByRole('heading', { name: 'Projects', exact: true });
  const named = page.getByText(name, { exact: true });
  await expect(welcome.or(named)).toBeVisible();
  if (await welcome.isVisible()) {
    await expect(page.getByRole('button', { name: 'Continue' })).toBeDisabled();
    await page.getByLabel('Name').fill(name);
    await page.getByRole('button', { name: 'Continue' }).click();
  }
  await expect(projects).toBeVisible();
}
