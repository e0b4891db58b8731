import type { AgentModel } from '@tarvix/client/model';
import type { CloudClient } from '../cloud/client';
import { locateLayer } from '../cloud/locate';
import type { HostContext } from '../context';
import { selectHarness } from '../harness/select';
import { HttpError } from '../http/errors';
import { packJob } from '../jobs/pack';
import { watchSession } from './autocompact';
import { startApply } from './kinds/layer';
import { currentSession, openSession } from './session';

/**
 * Opens the layer's session (or keeps the warm one). When the opener owns the
 * layer, answered cards are applied at once in the new session.
 */
export async function openLayerSession(
  ctx: HostContext,
  cloud: CloudClient,
  model: AgentModel,
  projectId: string,
  layerId: string,
): Promise<{ id: string; autoApplyRunId: string | null }> {
  const { node, layer } = await locateLayer(cloud, projectId, layerId);
  const harness = await selectHarness();
  const session =
    (await currentSession(cloud, node.id, layerId)) ?? (await openSession(cloud, layerId, harness.name));
  let autoApplyRunId: string | null = null;
  const me = await cloud.me();
  const answered = (await cloud.cards(layerId)).some((card) => card.status === 'answered');
  if (layer.ownerId === me.id && layer.state !== 'signed_off' && answered && !ctx.runs.isBusy(layerId)) {
    try {
      autoApplyRunId = await startApply(ctx, cloud, model, projectId, layerId, undefined);
    } catch (error) {
      // Nothing left to apply, or a run got there first: the session is open all the same.
      if (!(error instanceof HttpError) || error.status === 401) throw error;
    }
  }
  watchSession(ctx, cloud, model, { projectId, nodeId: node.id, layerId, sessionId: session.id });
  return { id: session.id, autoApplyRunId };
}

/** Condenses the warm session's context into a summary and marks it compacted. */
export async function compactLayerSession(
  ctx: HostContext,
  cloud: CloudClient,
  model: AgentModel,
  projectId: string,
  layerId: string,
): Promise<{ id: string }> {
  const { node, layer } = await locateLayer(cloud, projectId, layerId);
  const session = await currentSession(cloud, node.id, layerId);
  if (!session) throw new HttpError(409, 'no_session');
  if (!ctx.runs.claim(layerId)) throw new HttpError(409, 'run_in_progress');
  try {
    const drafts = [];
    for (const entry of node.layers) {
      const other = entry.id === layerId ? layer : await cloud.layer(entry.id);
      drafts.push({ kind: other.kind, state: other.state, md: other.draftMd });
    }
    const openCards = (await cloud.cards(layerId))
      .filter((card) => card.status === 'open' || card.status === 'answered')
      .map((card) => card.title);
    const harness = await selectHarness();
    const result = await harness.run(
      {
        job: packJob,
        input: { nodeTitle: node.title, layerKind: layer.kind, drafts, openCards },
        model,
        cwd: null,
        seen: session.seen,
        context: session.summary ? [{ name: 'session summary', text: session.summary }] : [],
        session: null,
      },
      () => {},
    );
    await cloud.changeSession(session.id, { status: 'compacted', summary: result.output.briefing });
    return { id: session.id };
  } finally {
    ctx.runs.release(layerId);
  }
}
