import { type AgentModel, type LayerKind, mentionedAgent, type Node } from '@tarvix/client/model';
import type { CloudClient, CloudThread } from '../../cloud/client';
import { findNodeOfLayer, layerOrder, orderedLayers } from '../../cloud/locate';
import type { HostContext } from '../../context';
import { HttpError } from '../../http/errors';
import { threadJob } from '../../jobs/thread';
import { launchRun } from '../launch';

interface ThreadPlace {
  node: Node;
  /** The layer the thread hangs on; null for a thread on the node itself. */
  kind: LayerKind | null;
}

async function layerOfCard(cloud: CloudClient, projectId: string, cardId: string): Promise<string> {
  const card = await cloud.card(cardId);
  if (card.layerId) return card.layerId;
  for (const node of await cloud.nodes(projectId)) {
    for (const layer of node.layers) {
      if ((await cloud.cards(layer.id)).some((candidate) => candidate.id === cardId)) return layer.id;
    }
  }
  throw new HttpError(409, 'thread_without_layer');
}

async function placeOf(cloud: CloudClient, projectId: string, thread: CloudThread): Promise<ThreadPlace> {
  switch (thread.targetType) {
    case 'node': {
      const node = (await cloud.nodes(projectId)).find((candidate) => candidate.id === thread.targetId);
      if (!node) throw new HttpError(409, 'thread_without_layer');
      return { node, kind: null };
    }
    case 'layer':
    case 'card': {
      const layerId =
        thread.targetType === 'layer'
          ? thread.targetId
          : await layerOfCard(cloud, projectId, thread.targetId);
      const node = await findNodeOfLayer(cloud, projectId, layerId).catch(() => {
        throw new HttpError(409, 'thread_without_layer');
      });
      const kind = node.layers.find((layer) => layer.id === layerId)?.kind ?? null;
      return { node, kind };
    }
    default:
      throw new HttpError(409, 'thread_without_layer');
  }
}

/**
 * Which layer's agent answers: the newest message that mentions one decides.
 * An agent sees its own layer and the layers above it, so a thread on a layer
 * may only be answered by that layer's agent or a lower one.
 */
export function answeringLayer(place: ThreadPlace, thread: CloudThread): string {
  let mention: ReturnType<typeof mentionedAgent> = null;
  for (const message of [...thread.messages].reverse()) {
    if (message.agentRunId !== null) continue;
    mention = mentionedAgent(message.body);
    if (mention) break;
  }
  const layers = orderedLayers(place.node);
  if (mention && mention !== 'agent') {
    const target = layers.find((layer) => layer.kind === mention);
    if (!target) throw new HttpError(409, 'agent_layer_not_found');
    if (place.kind && layerOrder(mention) < layerOrder(place.kind))
      throw new HttpError(409, 'agent_cannot_see_thread');
    return target.id;
  }
  const own = place.kind ? layers.find((layer) => layer.kind === place.kind) : layers[0];
  if (!own) throw new HttpError(409, 'agent_layer_not_found');
  return own.id;
}

export async function startThreadReply(
  ctx: HostContext,
  cloud: CloudClient,
  model: AgentModel,
  projectId: string,
  threadId: string,
  resolve: boolean,
): Promise<string> {
  const thread = await cloud.thread(threadId);
  if (thread.projectId !== projectId) throw new HttpError(404, 'not_found');
  const place = await placeOf(cloud, projectId, thread);
  const layerId = answeringLayer(place, thread);
  return launchRun(ctx, cloud, model, {
    projectId,
    layerId,
    kind: 'thread_reply',
    busyKey: layerId,
    async prepare() {
      return { node: place.node, layer: await cloud.layer(layerId) };
    },
    sessionOf: (p) => ({ nodeId: p.node.id, layerId }),
    async work(run, p) {
      const out = await run.agent(
        threadJob,
        {
          nodeTitle: p.node.title,
          layerKind: p.layer.kind,
          draftMd: p.layer.draftMd,
          messages: thread.messages.map((message) => ({
            fromAgent: message.agentRunId !== null,
            body: message.body,
          })),
          resolve,
        },
        null,
      );
      if (resolve && out.proposedMd !== null && out.proposedMd !== p.layer.draftMd) {
        await cloud.createProposal({
          layerId,
          baseHash: p.layer.draftHash,
          proposedMd: out.proposedMd,
          rationale: `From the discussion in thread ${threadId}`,
          runId: run.id,
        });
        run.emit({ type: 'output', summary: `Proposed a change to the ${p.layer.kind} draft` });
      }
      await cloud.postMessage(threadId, { body: out.reply, agentRunId: run.id });
      run.emit({ type: 'output', summary: 'Replied in the thread' });
      if (resolve) {
        await cloud.resolveThread(threadId, true);
        run.emit({ type: 'output', summary: 'Resolved the thread' });
      }
    },
  });
}

/** A thread reply started without naming a thread: the layer's newest open thread still waiting for an answer. */
export async function startLayerThreadReply(
  ctx: HostContext,
  cloud: CloudClient,
  model: AgentModel,
  projectId: string,
  layerId: string,
): Promise<string> {
  const waiting = (await cloud.threads(projectId, 'layer', layerId))
    .filter((thread) => !thread.resolvedAt && thread.messages.at(-1)?.agentRunId === null)
    .at(-1);
  if (!waiting) throw new HttpError(409, 'no_thread_to_answer');
  return startThreadReply(ctx, cloud, model, projectId, waiting.id, false);
}
