import { expect, test } from '@playwright/test';
import { adminMe, e2eEnv, latestCode } from './harness/env';
import { nameIfAsked, openApp, signInWithToken } from './harness/flows';
import { gitCheckout } from './harness/git';

const env = e2eEnv();

test('a new colleague signs in with an e-mailed code and names themself', async ({ page }) => {
  const { tenant } = await adminMe(env);
  const email = `carol@${tenant.domain}`;
  await openApp(page, env);

  await page.getByLabel('Email').fill(email);
  await page.getByRole('button', { name: 'Email me a code' }).click();
  await expect(page.getByLabel('Code')).toBeVisible();
  await expect.poll(() => latestCode(env.cloudData, email)).not.toBeNull();
  const code = await latestCode(env.cloudData, email);
  await page.getByLabel('Code').fill(code ?? '');
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();

  await expect(page.getByRole('heading', { name: 'Welcome to Tarvix' })).toBeVisible();
  await expect(page.getByText(`You joined ${tenant.name}`, { exact: false })).toBeVisible();
  await page.getByLabel('Name').fill('  Carol  ');
  await page.getByRole('button', { name: 'Continue' }).click();

  await expect(page.getByRole('heading', { name: 'Projects', exact: true })).toBeVisible();
  await expect(
    page.getByText('No projects yet. Create one, or ask a colleague to add you to theirs.'),
  ).toBeVisible();
  await expect(page.getByText('Carol', { exact: true })).toBeVisible();
});

test('an admin sets up a project, shapes its tree and finds the last view after a reload', async ({
  page,
}) => {
  const checkout = await gitCheckout();
  try {
    const { tenant } = await adminMe(env);
    await openApp(page, env);
    await signInWithToken(page, env.adminToken);
    await nameIfAsked(page, 'Ada');

    await page.getByPlaceholder('New project').fill('Shop');
    await page.getByRole('button', { name: 'Create' }).click();

    // First visit: the set-up check opens itself, since nothing is linked yet;
    // its repository step links the checkout in a dialog over it.
    const setup = page.getByRole('dialog', { name: 'Set up this computer' });
    await expect(setup).toBeVisible();
    await expect(setup.getByText(/ of 5 ready\./)).toBeVisible();
    await setup.getByRole('button', { name: 'Link repository' }).click();
    const local = page.getByRole('dialog', { name: 'Local repository' });
    await local.getByLabel('Repository path').fill(`${checkout.path}-missing`);
    await local.getByRole('button', { name: 'Save' }).click();
    await expect(page.getByText('Not a git repository')).toBeVisible();
    await expect(local).toBeVisible();
    await local.getByLabel('Repository path').fill(checkout.path);
    await local.getByRole('button', { name: 'Save' }).click();
    await expect(local).toBeHidden();
    await setup.getByRole('button', { name: 'Check again' }).click();
    await expect(
      setup.getByRole('button', { name: /The project repository is on this computer/ }),
    ).toContainText('The project repository is on this computer');
    await setup.getByRole('button', { name: 'Close' }).click();
    await expect(setup).toBeHidden();
    await expect(page.getByRole('heading', { name: 'Get started' })).toBeVisible();
    await expect(page.getByRole('button', { name: 'shop · main' })).toBeVisible();
    await expect(page.getByText(checkout.path, { exact: true })).toBeVisible();

    // Add a colleague.
    await page.getByRole('button', { name: 'Shop', exact: true }).click();
    await page.getByRole('menuitem', { name: 'Members' }).click();
    const members = page.getByRole('dialog', { name: 'Members of Shop' });
    await members.getByLabel('Email address').fill(`bob@${tenant.domain}`);
    await members.getByLabel('Name').fill('Bob');
    await members.getByRole('button', { name: 'Send invite' }).click();
    await expect(page.getByText(`Invited bob@${tenant.domain}`)).toBeVisible();
    await expect(members.getByText(`bob@${tenant.domain}`, { exact: true })).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(members).toBeHidden();

    // An epic under the product, then a feature under the epic.
    await page.getByRole('button', { name: 'New epic or feature' }).click();
    let dialog = page.getByRole('dialog', { name: 'New feature' });
    await dialog.getByLabel('Kind').selectOption('epic');
    dialog = page.getByRole('dialog', { name: 'New epic' });
    await dialog.getByLabel('Title').fill('Billing');
    await expect(dialog.getByLabel('Slug')).toHaveValue('billing');
    await dialog.getByLabel('Title').press('Enter');
    await expect(page.getByRole('heading', { name: 'Billing' })).toBeVisible();

    await page.getByRole('button', { name: 'New epic or feature' }).click();
    dialog = page.getByRole('dialog', { name: 'New feature' });
    await dialog.getByLabel('Parent').selectOption({ label: 'in Billing' });
    await dialog.getByLabel('Title').fill('Invoice reminders (beta)!');
    await expect(dialog.getByLabel('Slug')).toHaveValue('invoice-reminders-beta');
    await dialog.getByRole('button', { name: 'Create' }).click();
    await expect(page.getByRole('heading', { name: 'Invoice reminders (beta)!' })).toBeVisible();

    // Two steps forward at once is refused, and the selector keeps the stored status.
    const status = page.getByLabel('Status');
    await expect(status).toHaveValue('shaping');
    await status.selectOption('building');
    await expect(page.getByText('Status can only move one step forward')).toBeVisible();
    await expect(status).toHaveValue('shaping');

    // Branches are linked through the checkout; the branch's technical.md arrives as a proposal.
    const branch = page.getByLabel('Branch');
    await branch.fill('no-such-branch');
    await branch.press('Enter');
    await expect(page.getByText('No such branch in the local repo or on origin')).toBeVisible();
    await expect(branch).toHaveValue('');
    await branch.fill('reminders');
    await branch.press('Enter');
    await expect(page.getByText('technical.md from the branch was added as a proposal')).toBeVisible();
    await expect(branch).toHaveValue('reminders');

    // The layer tabs are one stop for the Tab key; the arrow keys move between them.
    const tabs = page.getByRole('tablist', { name: 'Layers' });
    const second = tabs.getByRole('tab').nth(1);
    await tabs.getByRole('tab', { selected: true }).focus();
    await page.keyboard.press('ArrowRight');
    await expect(second).toBeFocused();
    await page.keyboard.press('Enter');
    await expect(second).toHaveAttribute('aria-selected', 'true');

    await page.reload();
    await expect(page.getByRole('heading', { name: 'Invoice reminders (beta)!' })).toBeVisible();
    await expect(page.getByRole('button', { name: /Invoice reminders/ })).toHaveAttribute(
      'aria-current',
      'page',
    );
    await expect(second).toHaveAttribute('aria-selected', 'true');
  } finally {
    await checkout.remove();
  }
});
