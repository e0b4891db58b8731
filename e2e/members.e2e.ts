import { expect, type Page, test } from '@playwright/test';
import { adminMe, createProjectAs, e2eEnv, latestCode, sessionToken } from './harness/env';
import { nameIfAsked, openApp, signInWithToken } from './harness/flows';

const env = e2eEnv();

async function asAdmin(path: string, body: unknown): Promise<{ id: string }> {
  const reply = await fetch(`${env.cloud}${path}`, {
    method: 'POST',
    headers: { authorization: `Bearer ${env.adminToken}`, 'content-type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!reply.ok) throw new Error(`POST ${path} answered ${reply.status}: ${await reply.text()}`);
  return (await reply.json()) as { id: string };
}

async function removeAsAdmin(projectId: string, userId: string): Promise<void> {
  const reply = await fetch(`${env.cloud}/projects/${projectId}/members/${userId}`, {
    method: 'DELETE',
    headers: { authorization: `Bearer ${env.adminToken}` },
  });
  if (!reply.ok) throw new Error(`DELETE member answered ${reply.status}: ${await reply.text()}`);
}

async function signInWithCode(page: Page, email: string): Promise<void> {
  await openApp(page, env);
  await page.getByLabel('Email').fill(email);
  await page.getByRole('button', { name: 'Email me a code' }).click();
  await expect.poll(() => latestCode(env.cloudData, email)).not.toBeNull();
  await page.getByLabel('Code').fill((await latestCode(env.cloudData, email)) ?? '');
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
}

test('a plain member can only leave, and an admin deactivates a user after confirming', async ({
  browser,
}) => {
  const { tenant } = await adminMe(env);
  const email = `dan@${tenant.domain}`;
  const project = await asAdmin('/projects', { name: 'Ops', roles: ['po'], repoUrl: null });
  await asAdmin(`/projects/${project.id}/members`, { email, name: 'Dan', roles: ['dev'] });

  const member = await browser.newPage();
  await signInWithCode(member, email);
  await nameIfAsked(member, 'Dan');
  await member.getByRole('button', { name: /^Ops/ }).click();
  const setup = member.getByRole('dialog', { name: 'Set up this computer' });
  await expect(setup).toBeVisible();
  await setup.getByRole('button', { name: 'Close' }).click();

  await member.getByRole('button', { name: 'Ops', exact: true }).click();
  await member.getByRole('menuitem', { name: 'Members' }).click();
  const dialog = member.getByRole('dialog', { name: 'Members of Ops' });
  await expect(dialog.getByText('Project admins manage members and roles.')).toBeVisible();
  await expect(dialog.getByRole('button', { name: 'Leave project' })).toBeEnabled();
  await expect(dialog.getByRole('button', { name: 'Remove from project' })).toBeDisabled();
  await expect(dialog.getByRole('button', { name: /admin$/ })).toHaveCount(0);
  await expect(dialog.getByRole('button', { name: 'Send invite' })).toHaveCount(0);
  const roles = dialog.getByRole('group', { name: 'Roles of Dan' });
  await expect(roles.getByRole('button', { name: 'Dev' })).toHaveAttribute('aria-pressed', 'true');
  for (const label of ['PO', 'Designer', 'Architect', 'Dev']) {
    await expect(roles.getByRole('button', { name: label })).toBeDisabled();
  }
  member.once('dialog', (question) => {
    expect(question.message()).toBe('Leave this project?');
    void question.accept();
  });
  await dialog.getByRole('button', { name: 'Leave project' }).click();
  await expect(member.getByRole('heading', { name: 'Projects', exact: true })).toBeVisible();
  await expect(
    member.getByText('No projects yet. Create one, or ask a colleague to add you to theirs.'),
  ).toBeVisible();
  await member.close();

  const admin = await browser.newPage();
  await openApp(admin, env);
  await signInWithToken(admin, env.adminToken);
  await nameIfAsked(admin, 'Ada');
  await admin.getByRole('button', { name: 'Users' }).click();
  const users = admin.getByRole('dialog', { name: `Users of ${tenant.name}` });
  await expect(users.getByText(email, { exact: true })).toBeVisible();
  await expect(users.getByRole('button', { name: /^Actions for Ada/ })).toHaveCount(0);
  admin.once('dialog', (question) => {
    expect(question.message()).toBe('Deactivate Dan? They are signed out everywhere.');
    void question.accept();
  });
  await users.getByRole('button', { name: 'Actions for Dan' }).click();
  await admin.getByRole('menuitem', { name: 'Deactivate' }).click();
  await expect(users.getByText('deactivated')).toBeVisible();
  await admin.close();
});

test("an organisation admin joins a colleague's project as admin", async ({ page }) => {
  const { tenant } = await adminMe(env);
  const token = await sessionToken(env, `fay@${tenant.domain}`);
  await createProjectAs(env, token, 'Fay’s kiosk');

  await openApp(page, env);
  await signInWithToken(page, env.adminToken);
  await nameIfAsked(page, 'Ada');
  await expect(page.getByRole('heading', { name: `Other projects in ${tenant.name}` })).toBeVisible();
  const row = page.getByRole('listitem').filter({ hasText: 'Fay’s kiosk' });
  await row.getByRole('button', { name: 'Join as admin' }).click();
  await page
    .getByRole('dialog', { name: 'Set up this computer' })
    .getByRole('button', { name: 'Close' })
    .click();

  await page.getByRole('button', { name: 'Fay’s kiosk', exact: true }).click();
  await page.getByRole('menuitem', { name: 'Switch project' }).click();
  await expect(page.getByRole('button', { name: /^Fay’s kiosk\s*po, admin$/ })).toBeVisible();
});

test('a member removed from the open project is told so and goes back to the list', async ({ page }) => {
  const { tenant } = await adminMe(env);
  const project = await asAdmin('/projects', { name: 'Lab', roles: ['po'], repoUrl: null });
  const eve = await asAdmin(`/projects/${project.id}/members`, {
    email: `eve@${tenant.domain}`,
    name: 'Eve',
    roles: ['dev'],
  });
  await signInWithCode(page, `eve@${tenant.domain}`);
  await nameIfAsked(page, 'Eve');
  await page.getByRole('button', { name: /^Lab/ }).click();
  await page
    .getByRole('dialog', { name: 'Set up this computer' })
    .getByRole('button', { name: 'Close' })
    .click();
  await expect(page.getByRole('button', { name: 'Lab', exact: true })).toBeVisible();

  await removeAsAdmin(project.id, eve.id);
  await page.reload();
  await expect(page.getByRole('alert')).toHaveText("You're not a member of this project");
  await page.getByRole('button', { name: 'Switch project' }).click();
  await expect(
    page.getByText('No projects yet. Create one, or ask a colleague to add you to theirs.'),
  ).toBeVisible();
});
