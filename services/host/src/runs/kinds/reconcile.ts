import type { AgentModel } from '@tarvix/client/model';
import type { CloudClient } from '../../cloud/client';
import { nodeInProject } from '../../cloud/locate';
import type { HostContext } from '../../context';
import { isValidBranchName } from '../../git/refname';
import type { AgentDocument } from '../../harness/types';
import { HttpError } from '../../http/errors';
import { reconcileJob } from '../../jobs/reconcile';
import { branchRef } from '../../repo/checkout';
import { listFiles, readBlob } from '../../repo/commit';
import { projectCheckout } from '../../repo/project';
import { launchRun } from '../launch';

const CODE = /\.(ts|tsx|js|jsx|mjs|py|rb|go|rs|java|kt|cs|php|vue|svelte|sql)$/i;
const MAX_TOTAL = 1024 * 1024;

/** Reconcile a feature: compare the code on its branch with its technical layer, raising cards for deviations. */
export async function startReconcile(
  ctx: HostContext,
  cloud: CloudClient,
  model: AgentModel,
  projectId: string,
  nodeId: string,
): Promise<string> {
  const node = await nodeInProject(cloud, projectId, nodeId);
  if (node.kind !== 'feature') throw new HttpError(409, 'not_a_feature');
  if (!node.branch) throw new HttpError(409, 'no_branch');
  const technical = node.layers.find((layer) => layer.kind === 'technical');
  if (!technical) throw new HttpError(409, 'agent_layer_not_found');
  const root = await projectCheckout(ctx, projectId);
  const branch = node.branch;
  if (!isValidBranchName(branch)) throw new HttpError(409, 'branch_not_found');
  const ref = await branchRef(root, branch);
  if (!ref) throw new HttpError(404, 'branch_not_found');
  return launchRun(ctx, cloud, model, {
    projectId,
    layerId: technical.id,
    kind: 'reconcile',
    busyKey: technical.id,
    async prepare() {
      return { layer: await cloud.layer(technical.id), cards: await cloud.cards(technical.id) };
    },
    sessionOf: () => ({ nodeId, layerId: technical.id }),
    async work(run, p) {
      run.emit({ type: 'status', text: `Reading the code on ${branch}` });
      const tree = await listFiles(root, ref);
      const sources: AgentDocument[] = [];
      let total = 0;
      for (const file of tree.filter((entry) => CODE.test(entry.path))) {
        const text = await readBlob(root, file.oid);
        if (total + text.length > MAX_TOTAL) break;
        total += text.length;
        sources.push({ name: file.path, text });
      }
      const out = await run.agent(
        reconcileJob,
        { branch, technicalMd: p.layer.draftMd, files: tree.map((entry) => entry.path), sources },
        root,
      );
      const known = new Set(p.cards.map((card) => card.title));
      const fresh = out.cards.filter((card) => !known.has(card.title));
      if (fresh.length > 0) {
        await cloud.createCards({
          layerId: technical.id,
          runId: run.id,
          cards: fresh.map((card, index) => ({
            ...card,
            rank: p.cards.length + index,
            suggestedAssigneeRole: 'dev',
          })),
        });
      }
      run.emit({
        type: 'output',
        summary:
          fresh.length > 0
            ? `Raised ${fresh.length} card${fresh.length === 1 ? '' : 's'} for deviations on ${branch}`
            : `The code on ${branch} matches the technical layer`,
      });
    },
  });
}
