import { HostRunBody, HostSessionBody, PublishBody, ThreadAgentBody } from '@tarvix/client/model';
import { type Context, Hono } from 'hono';
import { z } from 'zod';
import type { HostContext } from '../context';
import { callerOf } from '../http/auth';
import { HttpError, parseBody } from '../http/errors';
import { linkBranch } from '../repo/link';
import { publishLayer } from '../repo/publish';
import { startInspect } from '../runs/kinds/inspect';
import { startApply, startPack, startShape } from '../runs/kinds/layer';
import { startReconcile } from '../runs/kinds/reconcile';
import { startLayerThreadReply, startThreadReply } from '../runs/kinds/thread';
import { settleOrphanRuns } from '../runs/orphans';
import { compactLayerSession, openLayerSession } from '../runs/sessions';

const LinkBody = z.object({ branch: z.string().trim().nullable() });

async function body(c: Context): Promise<unknown> {
  const text = await c.req.text();
  if (text.trim() === '') return {};
  try {
    return JSON.parse(text);
  } catch {
    throw new HttpError(400, 'invalid_json');
  }
}

/** Calls that act on the cloud server for the user; each carries the user's token. */
export function authRoutes(ctx: HostContext): Hono {
  const app = new Hono();

  app.use('*', async (c, next) => {
    const caller = (() => {
      try {
        return callerOf(c);
      } catch {
        return null;
      }
    })();
    if (caller) void settleOrphanRuns(ctx, caller.cloud);
    await next();
  });

  app.post('/runs', async (c) => {
    const { cloud, model } = callerOf(c);
    const run = parseBody(HostRunBody, await body(c));
    const { projectId, layerId } = run;
    let id: string;
    switch (run.kind) {
      case 'shape_layer':
        id = await startShape(ctx, cloud, model, projectId, layerId);
        break;
      case 'apply_answers':
        id = await startApply(ctx, cloud, model, projectId, layerId, run.cardIds);
        break;
      case 'build_pack':
      case 'compose_brief':
        id = await startPack(ctx, cloud, model, projectId, layerId, run.kind);
        break;
      case 'reconcile': {
        const node = (await cloud.nodes(projectId)).find((n) =>
          n.layers.some((layer) => layer.id === layerId),
        );
        if (!node) throw new HttpError(404, 'not_found');
        id = await startReconcile(ctx, cloud, model, projectId, node.id);
        break;
      }
      case 'inspect':
        id = await startInspect(ctx, cloud, model, projectId);
        break;
      case 'thread_reply':
        id = await startLayerThreadReply(ctx, cloud, model, projectId, layerId);
        break;
    }
    return c.json({ id });
  });

  app.post('/sessions/open', async (c) => {
    const { cloud, model } = callerOf(c);
    const { projectId, layerId } = parseBody(HostSessionBody, await body(c));
    return c.json(await openLayerSession(ctx, cloud, model, projectId, layerId));
  });

  app.post('/sessions/compact', async (c) => {
    const { cloud, model } = callerOf(c);
    const { projectId, layerId } = parseBody(HostSessionBody, await body(c));
    return c.json(await compactLayerSession(ctx, cloud, model, projectId, layerId));
  });

  app.post('/threads/:threadId/agent', async (c) => {
    const { cloud, model } = callerOf(c);
    const { projectId, resolve } = parseBody(ThreadAgentBody, await body(c));
    return c.json({
      id: await startThreadReply(ctx, cloud, model, projectId, c.req.param('threadId'), resolve),
    });
  });

  app.post('/projects/:projectId/inspect', async (c) => {
    const { cloud, model } = callerOf(c);
    return c.json({ id: await startInspect(ctx, cloud, model, c.req.param('projectId')) });
  });

  app.post('/projects/:projectId/nodes/:nodeId/reconcile', async (c) => {
    const { cloud, model } = callerOf(c);
    const { projectId, nodeId } = c.req.param();
    return c.json({ id: await startReconcile(ctx, cloud, model, projectId, nodeId) });
  });

  app.post('/projects/:projectId/layers/:layerId/publish', async (c) => {
    const { cloud } = callerOf(c);
    const { force } = parseBody(PublishBody, await body(c));
    return c.json(await publishLayer(ctx, cloud, c.req.param('projectId'), c.req.param('layerId'), force));
  });

  app.post('/projects/:projectId/nodes/:nodeId/link', async (c) => {
    const { cloud } = callerOf(c);
    const { branch } = parseBody(LinkBody, await body(c));
    const { projectId, nodeId } = c.req.param();
    return c.json(await linkBranch(ctx, cloud, projectId, nodeId, branch === '' ? null : branch));
  });

  return app;
}
