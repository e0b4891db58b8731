import { expect, test } from '@playwright/test';
import { serveUi, type UiServer } from './serve-ui';

let ui: UiServer;
test.beforeAll(async () => {
  ui = await serveUi();
});
test.afterAll(async () => {
  await ui.close();
});

test('the built UI loads with its title and root element', async ({ page }) => {
  await page.goto(ui.url);
  await expect(page).toHaveTitle('Tarvix');
  await expect(page.locator('#root')).not.toBeEmpty();
});
