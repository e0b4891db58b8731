import { type Browser, expect, type Page, test } from '@playwright/test';
import { cloudCall, newProject, openProjectAt, saveDraft } from './harness/seed';

// The local host's offline agent writes the replies.

interface Shop {
  projectId: string;
  nodeId: string;
}

/** A project whose product's business layer holds `draftMd`, opened on that layer. */
async function openShop(
  browser: Browser,
  name: string,
  draftMd: string,
): Promise<{ shop: Shop; page: Page }> {
  const product = await newProject(name);
  const layerId = product.layers.business;
  if (!layerId) throw new Error('the new project has no business layer');
  await saveDraft(layerId, draftMd);
  const page = await openProjectAt(browser, product.projectId, {
    view: 'node',
    nodeId: product.nodeId,
    layer: 'business',
  });
  await expect(page.getByRole('region', { name: 'Draft' })).toBeVisible();
  return { shop: product, page };
}

test('a thread on a layer: the agent replies to a mention, then resolves it into a diff proposal', async ({
  browser,
}) => {
  const { page } = await openShop(browser, 'Threads', '# Goal\n\nCustomers pay invoices by link.\n');
  await page.getByRole('tab', { name: 'Threads' }).click();
  const panel = page.getByRole('complementary', { name: 'Layer panel' });

  await panel.getByRole('textbox', { name: 'New thread' }).fill('@agent how do customers pay invoices?');
  await panel.getByRole('button', { name: 'Post' }).click();
  const thread = panel.getByRole('article', { name: 'Thread' });
  await expect(thread.getByText('@agent how do customers pay invoices?')).toBeVisible();
  await expect(panel.getByRole('textbox', { name: 'New thread' })).toHaveValue('');
  // The offline agent's reply arrives through the thread's change notice.
  await expect(thread.getByText(/^agent · /)).toBeVisible();
  await expect(thread.getByText('Agent is replying…')).toBeHidden();

  await thread.getByRole('button', { name: 'Resolve' }).click();
  await expect(page.getByRole('menuitem', { name: 'Resolve into answer…' })).toHaveCount(0);
  await page.getByRole('menuitem', { name: 'Resolve into diff proposal (agent)' }).click();
  await expect(page.getByRole('tab', { name: 'Proposals (1)' })).toBeVisible();
  const resolved = panel.getByRole('article', { name: 'Resolved thread' });
  await expect(resolved.getByText(/^agent · /)).toHaveCount(2);

  await resolved.getByRole('button', { name: 'Reopen' }).click();
  await expect(panel.getByRole('article', { name: 'Thread' })).toBeVisible();
  await page.context().close();
});

test('the node page opens the node’s threads beside the layer', async ({ browser }) => {
  const { shop, page } = await openShop(browser, 'Node threads', 'Pay by link.\n');
  await page.getByRole('button', { name: 'Threads on this node' }).click();
  const threads = page.getByRole('complementary', { name: 'Threads' });
  await threads.getByRole('textbox', { name: 'New thread' }).fill('Who signs this off?');
  await threads.getByRole('button', { name: 'Post' }).click();
  await expect(threads.getByRole('article', { name: 'Thread' })).toContainText('Ada · ');
  await expect(threads.getByText('Who signs this off?')).toBeVisible();
  // The reply box starts one line high and grows with its text.
  const reply = threads.getByRole('textbox', { name: 'Reply' });
  const oneLine = (await reply.boundingBox())?.height ?? 0;
  await reply.fill('Ada\nor Bo\nor both');
  await expect.poll(async () => (await reply.boundingBox())?.height ?? 0).toBeGreaterThan(oneLine * 1.5);
  const stored = await cloudCall<{ messages: unknown[] }[]>(
    'GET',
    `/threads?projectId=${shop.projectId}&targetType=node&targetId=${shop.nodeId}`,
  );
  expect(stored).toHaveLength(1);
  await page.getByRole('button', { name: 'Threads on this node' }).click();
  await expect(threads).toBeHidden();
  await page.context().close();
});
