import { expect, type Page, test } from '@playwright/test';
import { callService, cloudCall, HOST_URL, newProject, openProjectAt } from './harness/seed';

interface CardRecord {
  id: string;
  status: string;
  originLayerId: string | null;
  answers?: { body: string; appliedInRunId: string | null }[];
}

const cards = (page: Page) => page.getByRole('tabpanel', { name: 'Cards' });
const panel = (page: Page, title: string) => cards(page).getByRole('article', { name: title });

test('an upward card raised on technical is answered on business and applied by the warm session', async ({
  browser,
}) => {
  const shop = await newProject('Upward cards');
  const page = await openProjectAt(browser, shop.projectId, {
    view: 'node',
    nodeId: shop.nodeId,
    layer: 'technical',
  });

  await cards(page).getByRole('button', { name: 'Add card' }).click();
  await cards(page).getByRole('textbox', { name: 'Question' }).fill('Who may refund a payment?');
  await cards(page).getByRole('textbox', { name: 'Context' }).fill('Refunds touch the ledger.');
  await cards(page).getByRole('combobox', { name: 'Target layer' }).click();
  await page.getByRole('option', { name: '↑ upward to business' }).click();
  await cards(page).getByRole('button', { name: 'Add', exact: true }).click();
  await expect(cards(page).getByRole('button', { name: 'Add card' })).toBeVisible();
  await expect(
    cards(page).getByText('No open cards. Shaping runs will add question cards here.'),
  ).toBeVisible();

  const [raised] = await cloudCall<CardRecord[]>('GET', `/cards?layerId=${shop.layers.business}`);
  expect(raised).toMatchObject({ status: 'open', originLayerId: shop.layers.technical });

  // A warm session on business takes each answer at once.
  await callService(HOST_URL, 'POST', '/sessions/open', {
    projectId: shop.projectId,
    layerId: shop.layers.business,
  });

  await page.getByRole('tablist', { name: 'Layers' }).getByRole('tab', { name: 'business' }).click();
  const card = panel(page, 'Who may refund a payment?');
  await expect(card.getByRole('img', { name: 'Raised upward' })).toBeVisible();
  await card.getByRole('button', { name: /Who may refund/ }).click();
  await expect(card.getByText('Refunds touch the ledger.')).toBeVisible();
  await card.getByRole('textbox', { name: 'Answer' }).fill('Only the finance team.');
  await card.getByRole('button', { name: 'Answer', exact: true }).click();

  // The agent turns the answer into a proposal and the card leaves the open list.
  await expect(page.getByRole('tab', { name: 'Proposals (1)' })).toBeVisible({ timeout: 30_000 });
  await expect(
    cards(page).getByText('No open cards. Shaping runs will add question cards here.'),
  ).toBeVisible();
  await cards(page).getByRole('button', { name: 'Show applied & dismissed' }).click();
  await expect(panel(page, 'Who may refund a payment?')).toContainText('applied');
  const detail = await cloudCall<CardRecord>('GET', `/cards/${raised?.id}`);
  expect(detail.status).toBe('applied');
  expect(detail.answers).toEqual([
    expect.objectContaining({ body: 'Only the finance team.', appliedInRunId: expect.any(String) }),
  ]);
  await page.context().close();
});

test('the inbox opens the layer on the assigned card, which is dismissed from there', async ({ browser }) => {
  const shop = await newProject('Inbox cards');
  const me = await cloudCall<{ id: string }>('GET', '/me');
  await cloudCall('POST', '/cards', {
    layerId: shop.layers.ux,
    originLayerId: null,
    runId: null,
    cards: [
      { title: 'Is a receipt mailed?', body: '', rank: 0, suggestedAssigneeRole: 'designer' },
      { title: 'Which currencies?', body: '', rank: 1, suggestedAssigneeRole: null },
    ],
  });
  const [first] = await cloudCall<CardRecord[]>('GET', `/cards?layerId=${shop.layers.ux}`);
  await cloudCall('PUT', `/cards/${first?.id}/assignee`, { assigneeId: me.id });

  const page = await openProjectAt(browser, shop.projectId, { view: 'inbox' });
  await page.getByRole('button', { name: /Is a receipt mailed\?/ }).click();
  const card = panel(page, 'Is a receipt mailed?');
  await expect(card.getByRole('button', { name: /Is a receipt mailed/ })).toHaveAttribute(
    'aria-expanded',
    'true',
  );
  await expect(
    panel(page, 'Which currencies?').getByRole('button', { name: /Which currencies/ }),
  ).toHaveAttribute('aria-expanded', 'false');
  await expect(card.getByRole('combobox', { name: 'Assignee' })).toHaveText('Ada');

  await card.getByRole('button', { name: 'Dismiss' }).click();
  await expect(card).toBeHidden();
  expect((await cloudCall<CardRecord>('GET', `/cards/${first?.id}`)).status).toBe('dismissed');
  await page.context().close();
});
