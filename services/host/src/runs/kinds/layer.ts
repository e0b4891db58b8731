import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { AgentModel, Layer, Node, RunKind } from '@tarvix/client/model';
import type { CloudClient } from '../../cloud/client';
import { checkedSlug, layerOrder, locateLayer, orderedLayers } from '../../cloud/locate';
import type { HostContext } from '../../context';
import { documentHashes, hashText } from '../../harness/usage';
import { HttpError } from '../../http/errors';
import { type AnsweredCard, applyJob } from '../../jobs/apply';
import { packJob } from '../../jobs/pack';
import { ROLE_FOR, shapeJob } from '../../jobs/shape';
import { launchRun } from '../launch';

interface LayerRun {
  node: Node;
  layer: Layer;
}

function refuseSignedOff(layer: Layer): void {
  if (layer.state === 'signed_off') throw new HttpError(409, 'layer_signed_off');
}

async function allDrafts(cloud: CloudClient, node: Node) {
  const drafts = [];
  for (const entry of orderedLayers(node)) {
    const layer = await cloud.layer(entry.id);
    drafts.push({ kind: layer.kind, state: layer.state, md: layer.draftMd });
  }
  return drafts;
}

const sessionOf = <P extends LayerRun>(p: P) => ({ nodeId: p.node.id, layerId: p.layer.id });

/** Shape: raise the layer's most important open questions as cards. */
export function startShape(
  ctx: HostContext,
  cloud: CloudClient,
  model: AgentModel,
  projectId: string,
  layerId: string,
) {
  return launchRun(ctx, cloud, model, {
    projectId,
    layerId,
    kind: 'shape_layer',
    busyKey: layerId,
    async prepare() {
      const located = await locateLayer(cloud, projectId, layerId);
      refuseSignedOff(located.layer);
      const cards = await cloud.cards(layerId);
      const upper = [];
      for (const entry of orderedLayers(located.node)) {
        if (layerOrder(entry.kind) >= layerOrder(located.layer.kind)) continue;
        const layer = await cloud.layer(entry.id);
        upper.push({ name: `${layer.kind}.md (${layer.state.replace('_', ' ')})`, text: layer.draftMd });
      }
      return { ...located, upper, cards };
    },
    sessionOf,
    async work(run, p) {
      const out = await run.agent(
        shapeJob,
        {
          nodeTitle: p.node.title,
          layerKind: p.layer.kind,
          draftMd: p.layer.draftMd,
          upper: p.upper,
          existingTitles: p.cards.filter((card) => card.status !== 'dismissed').map((card) => card.title),
        },
        null,
      );
      if (out.cards.length === 0) {
        run.emit({ type: 'output', summary: 'No new questions' });
        return;
      }
      await cloud.createCards({
        layerId,
        runId: run.id,
        cards: out.cards.map((card, index) => ({
          ...card,
          suggestedAssigneeRole: card.suggestedAssigneeRole ?? ROLE_FOR[p.layer.kind],
          rank: p.cards.length + index,
        })),
      });
      run.emit({
        type: 'output',
        summary: `Raised ${out.cards.length} question card${out.cards.length === 1 ? '' : 's'}`,
      });
    },
  });
}

/** Apply answers: turn answered cards (all, or the ones named) into one draft proposal. */
export function startApply(
  ctx: HostContext,
  cloud: CloudClient,
  model: AgentModel,
  projectId: string,
  layerId: string,
  cardIds: string[] | undefined,
) {
  return launchRun(ctx, cloud, model, {
    projectId,
    layerId,
    kind: 'apply_answers',
    busyKey: layerId,
    async prepare() {
      const located = await locateLayer(cloud, projectId, layerId);
      refuseSignedOff(located.layer);
      const wanted = cardIds ? new Set(cardIds) : null;
      const answered = (await cloud.cards(layerId)).filter(
        (card) => card.status === 'answered' && (!wanted || wanted.has(card.id)),
      );
      const cards: AnsweredCard[] = [];
      for (const card of answered) {
        const detail = await cloud.card(card.id);
        const answers = (detail.answers ?? []).filter((a) => a.appliedInRunId === null).map((a) => a.body);
        if (answers.length > 0) cards.push({ id: card.id, title: card.title, body: card.body, answers });
      }
      if (cards.length === 0) throw new HttpError(409, 'no_answers_to_apply');
      return { ...located, cards };
    },
    sessionOf,
    async work(run, p) {
      const out = await run.agent(
        applyJob,
        { layerKind: p.layer.kind, draftMd: p.layer.draftMd, cards: p.cards },
        null,
      );
      await cloud.createProposal({
        layerId,
        baseHash: p.layer.draftHash,
        proposedMd: out.proposedMd,
        rationale: out.rationale,
        runId: run.id,
      });
      await cloud.appliedCards({ cardIds: p.cards.map((card) => card.id), runId: run.id });
      run.emit({
        type: 'output',
        summary: `Proposed a draft from ${p.cards.length} answered card${p.cards.length === 1 ? '' : 's'}`,
      });
    },
  });
}

/** Build pack (and compose brief): condense the node's drafts into a briefing. */
export function startPack(
  ctx: HostContext,
  cloud: CloudClient,
  model: AgentModel,
  projectId: string,
  layerId: string,
  kind: Extract<RunKind, 'build_pack' | 'compose_brief'>,
) {
  return launchRun(ctx, cloud, model, {
    projectId,
    layerId,
    kind,
    busyKey: layerId,
    async prepare() {
      const located = await locateLayer(cloud, projectId, layerId);
      const drafts = await allDrafts(cloud, located.node);
      const openCards = (await cloud.cards(layerId))
        .filter((card) => card.status === 'open' || card.status === 'answered')
        .map((card) => card.title);
      return { ...located, drafts, openCards };
    },
    sessionOf,
    async work(run, p) {
      const input = {
        nodeTitle: p.node.title,
        layerKind: p.layer.kind,
        drafts: p.drafts,
        openCards: p.openCards,
      };
      const out = await run.agent(packJob, input, null);
      if (kind === 'compose_brief') {
        // Kept beside the host's state until the brief has a place of its own in the checkout.
        const folder = join(ctx.env.home, 'host', 'briefs', encodeURIComponent(projectId));
        await mkdir(folder, { recursive: true });
        await writeFile(join(folder, `${checkedSlug(p.node)}.md`), out.briefing);
        run.emit({ type: 'output', summary: `Composed a brief of ${out.briefing.length} characters` });
        return;
      }
      const documents = packJob.documents(input);
      await cloud.putPack(layerId, {
        manifest: { artefacts: documents.map((doc) => doc.name), entities: [], codePaths: [], queries: [] },
        briefing: out.briefing,
        inputHash: hashText(JSON.stringify(documentHashes(documents))),
        runId: run.id,
      });
      run.emit({ type: 'output', summary: `Built a briefing of ${out.briefing.length} characters` });
    },
  });
}
