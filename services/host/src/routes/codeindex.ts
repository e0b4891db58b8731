import { Hono } from 'hono';
import { countKinds } from '../codeindex/build';
import { readConfined, snippetAt } from '../codeindex/files';
import { indexCache } from '../codeindex/registry';
import type { HostContext } from '../context';
import { HttpError } from '../http/errors';
import { projectCheckout } from '../repo/project';

const MAX_ID = 1024;

/** The code index, its entities and the checkout's prototypes: plain calls, no credentials. */
export function codeIndexRoutes(ctx: HostContext): Hono {
  const app = new Hono();
  const cache = indexCache(ctx);

  app.get('/projects/:projectId/entities', async (c) => {
    const index = await cache.get(await projectCheckout(ctx, c.req.param('projectId')));
    return c.json({ entities: index.entities, counts: countKinds(index.entities), builtAt: index.builtAt });
  });

  app.get('/projects/:projectId/entity', async (c) => {
    const id = c.req.query('id');
    if (!id || id.length > MAX_ID || !id.includes(':')) throw new HttpError(400, 'invalid_id');
    const root = await projectCheckout(ctx, c.req.param('projectId'));
    const index = await cache.get(root);
    const entity = index.entities.find((e) => e.id === id);
    if (!entity) throw new HttpError(404, 'entity_not_found');
    const features = Object.entries(index.impacts).flatMap(([feature, items]) =>
      items
        .filter((item) => item.id === id)
        .map((item) => (item.state ? { feature, state: item.state } : { feature })),
    );
    const file = entity.path && entity.line !== null ? await readConfined(root, entity.path) : null;
    const snippet = file !== null && entity.line !== null ? snippetAt(file, entity.line) : null;
    return c.json({ entity, features, refs: index.mentions[id] ?? [], snippet });
  });

  app.post('/projects/:projectId/reindex', async (c) => {
    const index = await cache.rebuild(await projectCheckout(ctx, c.req.param('projectId')));
    return c.json({ builtAt: index.builtAt, entities: index.entities.length });
  });

  app.get('/projects/:projectId/prototype', async (c) => {
    const path = c.req.query('path');
    if (!path) throw new HttpError(400, 'invalid_path');
    const root = await projectCheckout(ctx, c.req.param('projectId'));
    const content = await readConfined(root, path);
    if (content === null) throw new HttpError(404, 'prototype_not_found');
    return c.json({ kind: /\.html?$/i.test(path) ? 'html' : 'text', content });
  });

  return app;
}
