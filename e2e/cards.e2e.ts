import { type Browser, expect, type Page, test } from '@playwright/test';
import { e2eEnv } from './harness/env';
import { openApp, signInWithToken } from './harness/flows';
import { HOST_PORT } from './harness/services';

const env = e2eEnv();

// Preconditions go straight to the services; the flows themselves are walked in the page.

async function call<T>(method: string, url: string, body?: unknown, headers: Record<string, string> = {}) {
  const reply = await fetch(url, {
    method,
    headers: { authorization: `Bearer ${env.adminToken}`, 'content-type': 'application/json', ...headers },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!reply.ok) throw new Error(`${method} ${url} answered ${reply.status}: ${await reply.text()}`);
  return (await reply.json()) as T;
}
const cloud = <T>(method: string, path: string, body?: unknown) =>
  call<T>(method, `${env.cloud}${path}`, body);

interface CardRecord {
  id: string;
  status: string;
  originLayerId: string | null;
  answers?: { body: string; appliedInRunId: string | null }[];
}

interface Shop {
  projectId: string;
  nodeId: string;
  layers: Record<string, string>;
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
  if (!product) throw new Error('the new project has no product node');
  return {
    projectId,
    nodeId: product.id,
    layers: Object.fromEntries(product.layers.map((l) => [l.kind, l.id])),
  };
}

/** Signs in and lands on the node page of the shop's product at the given route. */
async function open(browser: Browser, shop: Shop, route: Record<string, string>): Promise<Page> {
  const context = await browser.newContext();
  await context.addInitScript(
    ([projectId, route]) => {
      if (localStorage.getItem('tarvix.project')) return;
      localStorage.setItem('tarvix.project', projectId);
      localStorage.setItem(`tarvix.route.${projectId}`, route);
      localStorage.setItem(`tarvix.setup.${projectId}`, 'seen');
    },
    [shop.projectId, JSON.stringify(route)] as const,
  );
  const page = await context.newPage();
  await openApp(page, env);
  await signInWithToken(page, env.adminToken);
  return page;
}

const cards = (page: Page) => page.getByRole('tabpanel', { name: 'Cards' });
const panel = (page: Page, title: string) => cards(page).getByRole('article', { name: title });

test('an upward card raised on technical is answered on business and applied by the warm session', async ({
  browser,
}) => {
  const shop = await newShop('Upward cards');
  const page = await open(browser, shop, { view: 'node', nodeId: shop.nodeId, layer: 'technical' });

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

  const [raised] = await cloud<CardRecord[]>('GET', `/cards?layerId=${shop.layers.business}`);
  expect(raised).toMatchObject({ status: 'open', originLayerId: shop.layers.technical });

  // A warm session on business takes each answer at once.
  await call(
    'POST',
    `http://127.0.0.1:${HOST_PORT}/sessions/open`,
    {
      projectId: shop.projectId,
      layerId: shop.layers.business,
    },
    { 'x-tarvix-server': env.cloud },
  );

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
  const detail = await cloud<CardRecord>('GET', `/cards/${raised?.id}`);
  expect(detail.status).toBe('applied');
  expect(detail.answers).toEqual([
    expect.objectContaining({ body: 'Only the finance team.', appliedInRunId: expect.any(String) }),
  ]);
  await page.context().close();
});

test('the inbox opens the layer on the assigned card, which is dismissed from there', async ({ browser }) => {
  const shop = await newShop('Inbox cards');
  const me = await cloud<{ id: string }>('GET', '/me');
  await cloud('POST', '/cards', {
    layerId: shop.layers.ux,
    originLayerId: null,
    runId: null,
    cards: [
      { title: 'Is a receipt mailed?', body: '', rank: 0, suggestedAssigneeRole: 'designer' },
      { title: 'Which currencies?', body: '', rank: 1, suggestedAssigneeRole: null },
    ],
  });
  const [first] = await cloud<CardRecord[]>('GET', `/cards?layerId=${shop.layers.ux}`);
  await cloud('PUT', `/cards/${first?.id}/assignee`, { assigneeId: me.id });

  const page = await open(browser, shop, { view: 'inbox' });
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
  expect((await cloud<CardRecord>('GET', `/cards/${first?.id}`)).status).toBe('dismissed');
  await page.context().close();
});
