import { type Browser, expect, type Page, test } from '@playwright/test';
import { e2eEnv } from './harness/env';
import { openApp, signInWithToken } from './harness/flows';

const env = e2eEnv();

// Preconditions go straight to the cloud server; the flow itself is walked in the page.

async function cloud<T>(method: string, path: string, body?: unknown): Promise<T> {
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

async function newShop(name: string): Promise<Shop> {
  await cloud('PATCH', '/me', { name: 'Ada' });
  const { id: projectId } = await cloud<{ id: string }>('POST', '/projects', {
    name,
    roles: ['po'],
    repoUrl: null,
  });
  const [product] = await cloud<{ id: string; layers: { id: string; kind: string }[] }[]>(
    'GET',
    `/nodes?projectId=${projectId}`,
  );
  const layerId = product?.layers.find((l) => l.kind === 'business')?.id;
  if (!product || !layerId) throw new Error('the new project has no business layer');
  const layer = await cloud<{ draftHash: string }>('GET', `/layers/${layerId}`);
  await cloud('PUT', `/layers/${layerId}/draft`, {
    draftMd: '# Payment links\n\nShop owners send a link; buyers pay by card.\n',
    baseHash: layer.draftHash,
  });
  return { projectId, nodeId: product.id, layerId };
}

async function open(browser: Browser, shop: Shop): Promise<Page> {
  const context = await browser.newContext();
  await context.addInitScript(
    ([projectId, route]) => {
      if (localStorage.getItem('tarvix.project')) return;
      localStorage.setItem('tarvix.project', projectId);
      localStorage.setItem(`tarvix.route.${projectId}`, route);
      localStorage.setItem(`tarvix.setup.${projectId}`, 'seen');
    },
    [shop.projectId, JSON.stringify({ view: 'node', nodeId: shop.nodeId, layer: 'business' })] as const,
  );
  const page = await context.newPage();
  await openApp(page, env);
  await signInWithToken(page, env.adminToken);
  return page;
}

test('a Shape run is followed to its end, listed with its usage, and the session it opened is tuned and ended', async ({
  browser,
}) => {
  const shop = await newShop('Agent runs');
  const page = await open(browser, shop);
  const toolbar = page.getByRole('toolbar', { name: 'Agent' });

  await toolbar.getByRole('combobox', { name: 'Agent model' }).click();
  await page.getByRole('option', { name: 'Haiku' }).click();
  await expect(toolbar.getByRole('combobox', { name: 'Agent model' })).toHaveText('Haiku');
  expect(await page.evaluate(() => localStorage.getItem('tarvix.agentModel'))).toBe('haiku');

  await toolbar.getByRole('button', { name: 'Shape' }).click();
  await expect(page.getByText(/^Shape finished\./)).toBeVisible({ timeout: 30_000 });
  await expect(page.getByRole('region', { name: 'Run progress' })).toBeHidden();
  await expect(toolbar.getByRole('button', { name: 'Shape' })).toBeEnabled();

  await page.getByRole('tablist', { name: 'Layer panel' }).getByRole('tab', { name: 'Runs' }).click();
  const run = page.getByRole('list', { name: 'Runs' }).getByRole('listitem').first();
  await expect(run).toContainText('Shape');
  await expect(run).toContainText('Ada ·');
  await expect(run).toContainText('succeeded');

  // The run worked in a session of the layer, which the menu now shows warm.
  const trigger = toolbar.getByRole('button', { name: /^Session: Live · \d+m$/ });
  await expect(trigger).toBeVisible({ timeout: 15_000 });
  await trigger.click();
  await expect(page.getByRole('menu')).toContainText('Runs on this layer reuse it.');
  await page.getByRole('menuitemradio', { name: '120 minutes' }).click();
  await trigger.click();
  await expect(page.getByRole('menuitemradio', { name: '120 minutes' })).toBeChecked();
  await page.getByRole('menuitem', { name: 'End session' }).click();
  await expect(toolbar.getByRole('button', { name: 'Session: No session' })).toBeVisible();
  await page.context().close();
});
