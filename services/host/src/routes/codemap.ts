import { Impact } from '@tarvix/client/model';
import { Hono } from 'hono';
import { readTracked } from '../codeindex/build';
import { CAPABILITIES_PATH, CapabilityMap, JOURNEYS_PATH, JourneyMap, readMap } from '../codeindex/maps';
import { indexCache } from '../codeindex/registry';
import { buildMap, mentionedBy, resolveImpact } from '../codeindex/views';
import type { HostContext } from '../context';
import { callerOf } from '../http/auth';
import { HttpError } from '../http/errors';
import { projectCheckout } from '../repo/project';

/** A feature's impact: the draft on the cloud server, else the one committed in the checkout. */
async function featureImpact(root: string | null, slug: string, draft: unknown) {
  const fromDraft = Impact.safeParse(draft);
  if (draft !== null && draft !== undefined && fromDraft.success)
    return { impact: fromDraft.data, source: 'draft' };
  const text = root ? await readTracked(root, `.tarvix/specs/${slug}/impact.yaml`) : null;
  if (text !== null) return { impact: readMap(Impact, text), source: 'committed' };
  return { impact: Impact.parse({}), source: 'none' };
}

/** The map, feature impacts and briefs: they read nodes from the cloud server for the user. */
export function codeMapRoutes(ctx: HostContext): Hono {
  const app = new Hono();
  const cache = indexCache(ctx);

  app.get('/projects/:projectId/map', async (c) => {
    const { cloud } = callerOf(c);
    const root = await projectCheckout(ctx, c.req.param('projectId'));
    const [index, nodes] = await Promise.all([cache.get(root), cloud.nodes(c.req.param('projectId'))]);
    const features = await Promise.all(
      nodes
        .filter((node) => node.kind === 'feature')
        .map(async (node) => ({
          id: node.id,
          slug: node.slug,
          title: node.title,
          status: node.status,
          impact: (await featureImpact(root, node.slug, node.impact)).impact,
        })),
    );
    const capabilities = readMap(CapabilityMap, await readTracked(root, CAPABILITIES_PATH));
    const journeys = readMap(JourneyMap, await readTracked(root, JOURNEYS_PATH));
    const screens = index.entities.filter((e) => e.kind === 'screen');
    return c.json(buildMap(capabilities, journeys, screens, features));
  });

  app.get('/projects/:projectId/nodes/:nodeId/impact', async (c) => {
    const { cloud } = callerOf(c);
    const projectId = c.req.param('projectId');
    const node = await cloud.node(c.req.param('nodeId'));
    if (node.projectId !== projectId) throw new HttpError(404, 'node_not_found');
    if (node.kind !== 'feature') throw new HttpError(409, 'impact_on_features_only');
    const root = ctx.state.repoPath(projectId)
      ? await projectCheckout(ctx, projectId).catch(() => null)
      : null;
    const { impact, source } = await featureImpact(root, node.slug, node.impact);
    if (!root)
      return c.json({
        impact,
        source,
        indexed: false,
        resolved: resolveImpact(impact, [], []).resolved,
        suggestions: [],
      });
    const index = await cache.get(root);
    return c.json({
      impact,
      source,
      indexed: true,
      ...resolveImpact(impact, index.entities, mentionedBy(index.mentions, node.slug)),
    });
  });

  return app;
}
