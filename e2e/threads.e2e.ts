import { type Browser, expect, type Page, test } from '@playwright/test';
import { e2eEnv } from './harness/env';
import { openApp, signInWithToken } from './harness/flows';

const env = e2eEnv();

// Preconditions go straight to the cloud server; the flows are walked in the page,
// with the local host's offline agent writing the replies.

async function call<T>(method: string, path: string, body?: unknown): Promise<T> {
  const reply = await fetch(`${env.cloud}${path}`, {
    method,
    headers: { authorization: `Bearer ${env.adminToken}`, 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!reply.ok) throw new Error(`${method} ${path} answered ${reply.status}: ${await reply.text()}`);
  return (await reply.json()) as T;
}

interface Shop {
  projectId: string;
  nodeId: string;
  layerId: string;
}

async function newShop(name: string, draftMd: string): Promise<Shop> {
  await call('PATCH', '/me', { name: 'Ada' });
  const { id: projectId } = await call<{ id: string }>('POST', '/projects', {
    name,
    roles: ['po'],
    repoUrl: null,
  });
  const [product] = await call<{ id: string; layers: { id: string; kind: string }[] }[]>(
    'GET',
    `/nodes?projectId=${projectId}`,
  );
  const layerId = product!.layers.find((l) => l.kind === 'business')!.id;
  const layer = await call<{ draftHash: string }>('GET', `/layers/${layerId}`);
  await call('PUT', `/layers/${layerId}/draft`, { draftMd, baseHash: layer.draftHash });
  return { projectId, nodeId: product!.id, layerId };
}

/** Signs in and lands on the node page of the shop's product, business layer. */
async function openLayer(browser: Browser, shop: Shop): Promise<Page> {
  const context = await browser.newContext();
  const route = JSON.stringify({ view: 'node', nodeId: shop.nodeId, layer: 'business' });
  await context.addInitScript(
    ([projectId, route]) => {
      if (localStorage.getItem('tarvix.project')) return;
      localStorage.setItem('tarvix.project', projectId);
      localStorage.setItem(`tarvix.route.${projectId}`, route);
      localStorage.setItem(`tarvix.setup.${projectId}`, 'seen');
    },
    [shop.projectId, route] as const,
  );
  const page = await context.newPage();
  await openApp(page, env);
  await signInWithToken(page, env.adminToken);
  await expect(page.getByRole('region', { name: 'Draft' })).toBeVisible();
  return page;
}

test('a thread on a layer: the agent replies to a mention, then resolves it into a diff proposal', async ({
  browser,
}) => {
  const shop = await newShop('Threads', '# Goal\n\nCustomers pay invoices by link.\n');
  const page = await openLayer(browser, shop);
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
  const shop = await newShop('Node threads', 'Pay by link.\n');
  const page = await openLayer(browser, shop);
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
  const stored = await call<{ messages: unknown[] }[]>(
    'GET',
    `/threads?projectId=${shop.projectId}&targetType=node&targetId=${shop.nodeId}`,
  );
  expect(stored).toHaveLength(1);
  await page.getByRole('button', { name: 'Threads on this node' }).click();
  await expect(threads).toBeHidden();
  await page.context().close();
});
