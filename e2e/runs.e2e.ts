import { type Browser, expect, type Page, test } from '@playwright/test';
import { newProject, openProjectAt, saveDraft } from './harness/seed';

/** A project whose product's business layer holds a draft, opened on that layer. */
async function openShop(browser: Browser): Promise<Page> {
  const product = await newProject('Agent runs');
  const layerId = product.layers.business;
  if (!layerId) throw new Error('the new project has no business layer');
  await saveDraft(layerId, '# Payment links\n\nShop owners send a link; buyers pay by card.\n');
  return openProjectAt(browser, product.projectId, {
    view: 'node',
    nodeId: product.nodeId,
    layer: 'business',
  });
}

test('a Shape run is followed to its end, listed with its usage, and the session it opened is tuned and ended', async ({
  browser,
}) => {
  const page = await openShop(browser);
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
