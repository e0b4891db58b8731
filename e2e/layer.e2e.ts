import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { type Browser, expect, type Page, test } from '@playwright/test';
import { adminMe, e2eEnv, latestCode } from './harness/env';
import { gitCheckout } from './harness/git';
import { callService, cloudCall, HOST_URL, newProject, openProjectAt, saveDraft } from './harness/seed';

const env = e2eEnv();
const git = promisify(execFile);

interface LayerRecord {
  id: string;
  draftMd: string;
  draftHash: string;
  state: string;
  signedOffCommit: string | null;
}

interface Shop {
  projectId: string;
  nodeId: string;
  slug: string;
  layerId: string;
}

async function newShop(name: string, draftMd = ''): Promise<Shop> {
  const product = await newProject(name);
  const layerId = product.layers.business;
  if (!layerId) throw new Error('the new project has no business layer');
  if (draftMd !== '') await saveDraft(layerId, draftMd);
  return { projectId: product.projectId, nodeId: product.nodeId, slug: product.slug, layerId };
}

const readLayer = (layerId: string) => cloudCall<LayerRecord>('GET', `/layers/${layerId}`);

async function linkCheckout(projectId: string, repoPath: string): Promise<void> {
  await callService(HOST_URL, 'PUT', `/config/projects/${projectId}`, { repoPath });
}

/** A colleague of the admin, member of the project, signed in with an e-mailed code. */
async function colleague(projectId: string, name: string): Promise<string> {
  const { tenant } = await adminMe(env);
  const email = `${name.toLowerCase()}-${Date.now()}@${tenant.domain}`;
  await cloudCall('POST', `/projects/${projectId}/members`, { email, name, roles: ['dev'] });
  const auth = (path: string, body: unknown) =>
    fetch(`${env.cloud}/api/auth${path}`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify(body),
    });
  await auth('/email-otp/send-verification-otp', { email, type: 'sign-in' });
  const otp = await latestCode(env.cloudData, email);
  const reply = await auth('/sign-in/email-otp', { email, otp });
  const { token } = (await reply.json()) as { token: string };
  await cloudCall('PATCH', '/me', { name }, token);
  return token;
}

/** Signs in and lands on the node page of the shop's product, business layer. */
async function openLayer(browser: Browser, token: string, shop: Shop): Promise<Page> {
  const route = { view: 'node', nodeId: shop.nodeId, layer: 'business' };
  const page = await openProjectAt(browser, shop.projectId, route, token);
  await expect(page.getByRole('region', { name: 'Draft' })).toBeVisible();
  return page;
}

async function typeInEditor(page: Page, name: string, text: string): Promise<void> {
  await page.getByRole('textbox', { name }).click();
  await page.keyboard.press('Control+End');
  await page.keyboard.type(text);
}

/** The editor's scripts that the page has loaded since it was opened. */
const editorScripts = (page: Page) =>
  page.evaluate(() =>
    performance
      .getEntriesByType('resource')
      .map((entry) => new URL(entry.name).pathname)
      .filter((path) => /\/assets\/MarkdownEditor-[\w-]+\.js$/.test(path)),
  );

const draft = (page: Page) => page.getByRole('region', { name: 'Draft' });
const button = (page: Page, name: string) => draft(page).getByRole('button', { name, exact: true });

test('the owner edits the draft and saves it', async ({ browser }) => {
  const shop = await newShop('Edit and save');
  const page = await openLayer(browser, env.adminToken, shop);
  await expect(draft(page).getByText('Empty', { exact: true })).toBeVisible();
  await expect(draft(page).getByRole('status')).toHaveText('Sign-off: The draft is empty');
  await expect(button(page, 'Save')).toBeHidden();

  // The editor's code arrives only when editing starts, not with the sign-in and the page.
  expect(await editorScripts(page)).toEqual([]);
  await button(page, 'Edit').click();
  await typeInEditor(page, 'Draft', '# Goal\n\nCustomers pay by link.');
  expect(await editorScripts(page)).toHaveLength(1);
  await expect(button(page, 'Propose')).toBeVisible();
  await expect(button(page, 'Sign off')).toBeDisabled();
  await button(page, 'Save').click();

  await expect(button(page, 'Save')).toBeHidden();
  await expect(button(page, 'Sign off')).toBeEnabled();
  await button(page, 'Preview').click();
  await expect(draft(page).getByRole('heading', { name: 'Goal' })).toBeVisible();
  expect((await readLayer(shop.layerId)).draftMd).toBe('# Goal\n\nCustomers pay by link.');
  await page.context().close();
});

test('a save over a draft someone else saved first is refused and the edit stays', async ({ browser }) => {
  const shop = await newShop('Stale save', 'Start.\n');
  const first = await openLayer(browser, env.adminToken, shop);
  const second = await openLayer(browser, env.adminToken, shop);

  await button(first, 'Edit').click();
  await typeInEditor(first, 'Draft', ' Mine.');
  await button(second, 'Edit').click();
  await typeInEditor(second, 'Draft', ' Theirs.');
  await button(second, 'Save').click();
  await expect(button(second, 'Save')).toBeHidden();

  await button(first, 'Save').click();
  await expect(first.getByText('Someone else changed this draft — reload to continue')).toBeVisible();
  await expect(first.getByRole('textbox', { name: 'Draft' })).toContainText('Start. Mine.');
  await expect(button(first, 'Save')).toBeEnabled();
  expect((await readLayer(shop.layerId)).draftMd).toBe('Start.\n Theirs.');
  await first.context().close();
  await second.context().close();
});

test('a colleague proposes an edit and the owner accepts an edited version', async ({ browser }) => {
  const shop = await newShop('Proposals', 'Pay by card.\n');
  const me = await cloudCall<{ id: string }>('GET', '/me');
  await cloudCall('PUT', `/layers/${shop.layerId}/owner`, { ownerId: me.id });
  const bobToken = await colleague(shop.projectId, 'Bob');

  const bob = await openLayer(browser, bobToken, shop);
  await button(bob, 'Edit').click();
  await typeInEditor(bob, 'Draft', 'Pay by link.');
  await expect(button(bob, 'Save')).toBeHidden();
  await button(bob, 'Propose').click();
  await expect(bob.getByText('Proposal sent to the layer owner')).toBeVisible();
  await expect(button(bob, 'Propose')).toBeHidden();

  const owner = await openLayer(browser, env.adminToken, shop);
  await expect(owner.getByText('Sign-off: Pending proposals must be decided')).toBeVisible();
  await owner.getByRole('tab', { name: 'Proposals (1)' }).click();
  await owner.getByRole('button', { name: /Manual proposal/ }).click();
  const review = owner.getByRole('dialog', { name: 'Review proposal' });
  await expect(review.getByRole('table', { name: 'Changes' })).toContainText('Pay by link.');
  await review.getByRole('button', { name: 'Edit', exact: true }).click();
  await typeInEditor(owner, 'Proposed draft', ' Or by card.');
  await review.getByRole('button', { name: 'Accept edited' }).click();
  await expect(review).toBeHidden();

  await expect(owner.getByRole('tab', { name: 'Proposals', exact: true })).toBeVisible();
  await expect(owner.getByText('No pending proposals.')).toBeVisible();
  await expect(draft(owner)).toContainText('Pay by link. Or by card.');
  expect((await readLayer(shop.layerId)).draftMd).toBe('Pay by card.\nPay by link. Or by card.');

  // The colleague's page follows the change notice.
  await expect(draft(bob)).toContainText('Pay by link. Or by card.');
  await bob.context().close();
  await owner.context().close();
});

async function branchFile(repo: string, branch: string, path: string) {
  const head = (await git('git', ['rev-parse', `refs/heads/${branch}`], { cwd: repo })).stdout.trim();
  const file = (await git('git', ['show', `${branch}:${path}`], { cwd: repo })).stdout;
  return { head, file };
}

test('sign off without a repository warns; Commit commits once one is linked', async ({ browser }) => {
  const shop = await newShop('Late commit', '# Goal\n\nPay by link.\n');
  const checkout = await gitCheckout();
  try {
    const page = await openLayer(browser, env.adminToken, shop);
    await button(page, 'Sign off').click();
    await expect(page.getByText('Signed off, but not committed: link a local repo to commit')).toBeVisible();
    await expect(draft(page).getByText('signed off', { exact: true })).toBeVisible();
    await expect(button(page, 'Reopen')).toBeVisible();
    await expect(button(page, 'Commit')).toBeHidden();

    await linkCheckout(shop.projectId, checkout.path);
    await button(page, 'Commit').click();
    const branch = `tarvix/signoff-${shop.slug}-business`;
    const toast = page.getByText(new RegExp(`^Committed [0-9a-f]{7} on ${branch} and pushed$`));
    await expect(toast).toBeVisible();

    const { head, file } = await branchFile(checkout.path, branch, `.tarvix/specs/${shop.slug}/business.md`);
    await expect(toast).toHaveText(`Committed ${head.slice(0, 7)} on ${branch} and pushed`);
    expect(file).toBe('# Goal\n\nPay by link.\n');
    await expect(button(page, 'Commit')).toBeHidden();
    await expect(draft(page).getByText(head.slice(0, 7), { exact: true })).toBeVisible();
    await page.context().close();
  } finally {
    await checkout.remove();
  }
});

test('sign off with a linked repository commits on the sign-off branch; Reopen takes it back', async ({
  browser,
}) => {
  const shop = await newShop('Signed off', '# Goal\n\nRemind customers.\n');
  const checkout = await gitCheckout();
  try {
    await linkCheckout(shop.projectId, checkout.path);
    const page = await openLayer(browser, env.adminToken, shop);
    // Signing off commits once the page knows the checkout is linked; the header shows it.
    await expect(page.getByRole('button', { name: /^shop · / })).toBeVisible();
    await button(page, 'Sign off').click();
    const branch = `tarvix/signoff-${shop.slug}-business`;
    const toast = page.getByText(new RegExp(`^Committed [0-9a-f]{7} on ${branch} and pushed$`));
    await expect(toast).toBeVisible();

    const { head, file } = await branchFile(checkout.path, branch, `.tarvix/specs/${shop.slug}/business.md`);
    await expect(toast).toHaveText(`Committed ${head.slice(0, 7)} on ${branch} and pushed`);
    expect(file).toBe('# Goal\n\nRemind customers.\n');
    expect((await readLayer(shop.layerId)).signedOffCommit).toBe(head);
    await expect(button(page, 'Edit')).toBeDisabled();

    await button(page, 'Reopen').click();
    await expect(button(page, 'Sign off')).toBeEnabled();
    await expect(draft(page).getByText('draft', { exact: true })).toBeVisible();
    expect((await readLayer(shop.layerId)).state).toBe('draft');
    await page.context().close();
  } finally {
    await checkout.remove();
  }
});
