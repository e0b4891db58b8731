import { Impact, LAYER_KINDS, type Node } from '@tarvix/client/model';
import { Hono } from 'hono';
import type { CloudClient } from '../cloud/client';
import { composeBrief } from '../codeindex/brief';
import { readTracked } from '../codeindex/build';
import { CAPABILITIES_PATH, CapabilityMap, JOURNEYS_PATH, JourneyMap, readMap } from '../codeindex/maps';
import { missingCardTitle, reconcileImpact } from '../codeindex/reconcile';
import { indexCache } from '../codeindex/registry';
import { buildMap, mentionedBy, resolveImpact } from '../codeindex/views';
import type { HostContext } from '../context';
import { callerOf } from '../http/auth';
import { HttpError } from '../http/errors';
import { projectCheckout } from '../repo/project';

const SLUG = /^[a-z0-9]+(-[a-z0-9]+)*$/;

/** A feature's impact: the draft on the cloud server, else the one committed in the checkout. */
async function featureImpact(root: string | null, slug: string, draft: unknown) {
  const fromDraft = Impact.safeParse(draft);
  if (draft !== null && draft !== undefined && fromDraft.success)
    return { impact: fromDraft.data, source: 'draft' };
  const text = root ? await readTracked(root, `.tarvix/specs/${slug}/impact.yaml`) : null;
  if (text !== null) return { impact: readMap(Impact, text), source: 'committed' };
  return { impact: Impact.parse({}), source: 'none' };
}

/** The node list leaves out impacts; a node read on its own carries its draft. */
async function draftImpact(cloud: CloudClient, node: Node): Promise<unknown> {
  return 'impact' in node ? node.impact : (await cloud.node(node.id)).impact;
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
          impact: (await featureImpact(root, node.slug, await draftImpact(cloud, node))).impact,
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

  app.post('/projects/:projectId/reconcile-refs', async (c) => {
    const { cloud } = callerOf(c);
    const projectId = c.req.param('projectId');
    const root = await projectCheckout(ctx, projectId);
    const [index, nodes] = await Promise.all([cache.rebuild(root), cloud.nodes(projectId)]);
    const known = new Set(index.entities.map((e) => e.id));
    const updated: Array<{ nodeId: string; feature: string; ids: string[] }> = [];
    const cards: Array<{ nodeId: string; layerId: string; id: string; title: string }> = [];
    for (const node of nodes.filter((n) => n.kind === 'feature')) {
      const current = await featureImpact(root, node.slug, await draftImpact(cloud, node));
      const plan = reconcileImpact(current.impact, known);
      if (plan.nowExist.length > 0) {
        await cloud.setImpact(node.id, { impact: plan.impact });
        updated.push({ nodeId: node.id, feature: `feature:${node.slug}`, ids: plan.nowExist });
      }
      const technical = node.layers.find((layer) => layer.kind === 'technical');
      if (plan.missing.length === 0 || !technical) continue;
      const existing = await cloud.cards(technical.id);
      // A card already raised for the same ref is not raised again.
      const titles = new Set(existing.map((card) => card.title));
      const fresh = plan.missing.filter((id) => !titles.has(missingCardTitle(id))).slice(0, 20);
      if (fresh.length === 0) continue;
      await cloud.createCards({
        layerId: technical.id,
        cards: fresh.map((id, i) => ({
          title: missingCardTitle(id),
          body: `The impact of ${node.title} declares ${id} as existing, but the code index of the checkout does not find it. Build it, or mark it planned.`,
          rank: existing.length + i,
          suggestedAssigneeRole: 'dev',
        })),
      });
      for (const id of fresh)
        cards.push({ nodeId: node.id, layerId: technical.id, id, title: missingCardTitle(id) });
    }
    return c.json({ entities: index.entities.length, updated, cards });
  });

  app.get('/projects/:projectId/brief', async (c) => {
    const { cloud } = callerOf(c);
    const slug = c.req.query('feature') ?? '';
    if (slug.length > 80 || !SLUG.test(slug)) throw new HttpError(400, 'invalid_feature');
    const projectId = c.req.param('projectId');
    const root = await projectCheckout(ctx, projectId);
    const listed = (await cloud.nodes(projectId)).find((n) => n.kind === 'feature' && n.slug === slug);
    if (!listed) throw new HttpError(404, 'node_not_found');
    const node = await cloud.node(listed.id);
    const [index, current] = await Promise.all([cache.get(root), featureImpact(root, slug, node.impact)]);
    const layers: Array<{ kind: string; markdown: string }> = [];
    for (const kind of LAYER_KINDS) {
      const markdown = await readTracked(root, `.tarvix/specs/${slug}/${kind}.md`);
      if (markdown !== null) layers.push({ kind, markdown });
    }
    const { resolved } = resolveImpact(current.impact, index.entities, []);
    return c.json({
      markdown: composeBrief({
        title: node.title,
        slug,
        status: node.status,
        branch: node.branch,
        layers,
        resolved,
      }),
    });
  });

  return app;
}
