import type { Browser, Page } from '@playwright/test';
import { e2eEnv } from './env';
import { openApp, signInWithToken } from './flows';
import { HOST_PORT } from './services';

// Preconditions go straight to the services; the flows themselves are walked in the page.

export const HOST_URL = `http://127.0.0.1:${HOST_PORT}`;

/** A JSON call to the cloud server or the local host as a user (the admin unless a token is given). */
export async function callService<T>(
  base: string,
  method: string,
  path: string,
  body?: unknown,
  token = e2eEnv().adminToken,
): Promise<T> {
  const reply = await fetch(`${base}${path}`, {
    method,
    headers: {
      authorization: `Bearer ${token}`,
      'x-tarvix-server': e2eEnv().cloud,
      'content-type': 'application/json',
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!reply.ok) throw new Error(`${method} ${path} answered ${reply.status}: ${await reply.text()}`);
  return (await reply.json()) as T;
}

export const cloudCall = <T>(method: string, path: string, body?: unknown, token?: string) =>
  callService<T>(e2eEnv().cloud, method, path, body, token);

export interface Product {
  projectId: string;
  nodeId: string;
  slug: string;
  /** Layer ids by layer kind. */
  layers: Record<string, string>;
}

/** A new project of the admin (named "Ada"), with its product node and layers. */
export async function newProject(name: string): Promise<Product> {
  await cloudCall('PATCH', '/me', { name: 'Ada' });
  const { id: projectId } = await cloudCall<{ id: string }>('POST', '/projects', {
    name,
    roles: ['po'],
    repoUrl: null,
  });
  const [product] = await cloudCall<{ id: string; slug: string; layers: { id: string; kind: string }[] }[]>(
    'GET',
    `/nodes?projectId=${projectId}`,
  );
  if (!product) throw new Error('the new project has no product node');
  return {
    projectId,
    nodeId: product.id,
    slug: product.slug,
    layers: Object.fromEntries(product.layers.map((l) => [l.kind, l.id])),
  };
}

/** Replaces a layer's draft, based on what the layer holds now. */
export async function saveDraft(layerId: string, draftMd: string, token?: string): Promise<void> {
  const layer = await cloudCall<{ draftHash: string }>('GET', `/layers/${layerId}`, undefined, token);
  await cloudCall('PUT', `/layers/${layerId}/draft`, { draftMd, baseHash: layer.draftHash }, token);
}

/**
 * Signs in (as the admin unless a token is given) in a new browser context and
 * lands on the project at `route`, the first set-up check already seen.
 */
export async function openProjectAt(
  browser: Browser,
  projectId: string,
  route: Record<string, string>,
  token = e2eEnv().adminToken,
): Promise<Page> {
  const context = await browser.newContext();
  await context.addInitScript(
    ([projectId, route]) => {
      if (localStorage.getItem('tarvix.project')) return;
      localStorage.setItem('tarvix.project', projectId);
      localStorage.setItem(`tarvix.route.${projectId}`, route);
      localStorage.setItem(`tarvix.setup.${projectId}`, 'seen');
    },
    [projectId, JSON.stringify(route)] as const,
  );
  const page = await context.newPage();
  await openApp(page, e2eEnv());
  await signInWithToken(page, token);
  return page;
}
