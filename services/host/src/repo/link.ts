import { MAX_MARKDOWN } from '@tarvix/client/model';
import type { CloudClient } from '../cloud/client';
import { checkedSlug, nodeInProject } from '../cloud/locate';
import type { HostContext } from '../context';
import { isValidBranchName } from '../git/refname';
import { HttpError } from '../http/errors';
import { branchRef } from './checkout';
import { listFiles, readBlob, type TreeFile } from './commit';
import { projectCheckout } from './project';
import { draftPath } from './publish';

export interface Linked {
  imported: boolean;
  importedFrom?: string;
  importError?: string;
}

/** The branch's technical.md: the node's own spec file first, else the shallowest one. */
export function findTechnicalMd(files: TreeFile[], slug: string): TreeFile | null {
  const own = files.find((file) => file.path === draftPath(slug, 'technical'));
  if (own) return own;
  const any = files
    .filter((file) => file.path === 'technical.md' || file.path.endsWith('/technical.md'))
    .sort((a, b) => a.path.split('/').length - b.path.split('/').length || a.path.localeCompare(b.path));
  return any[0] ?? null;
}

/** Links a node to a branch of the checkout (or origin), importing its technical.md as a proposal. */
export async function linkBranch(
  ctx: HostContext,
  cloud: CloudClient,
  projectId: string,
  nodeId: string,
  branch: string | null,
): Promise<Linked> {
  if (branch !== null && !isValidBranchName(branch)) throw new HttpError(400, 'invalid_branch');
  const root = await projectCheckout(ctx, projectId);
  const node = await nodeInProject(cloud, projectId, nodeId);
  if (branch === null) {
    await cloud.setNodeBranch(nodeId, null);
    return { imported: false };
  }
  const ref = await branchRef(root, branch);
  if (!ref) throw new HttpError(404, 'branch_not_found');
  await cloud.setNodeBranch(nodeId, branch);

  const technical = node.layers.find((layer) => layer.kind === 'technical');
  const file = technical ? findTechnicalMd(await listFiles(root, ref), checkedSlug(node)) : null;
  if (!technical || !file) return { imported: false };
  const text = await readBlob(root, file.oid);
  const layer = await cloud.layer(technical.id);
  if (
    text.trim() === '' ||
    text === layer.draftMd ||
    text.length > MAX_MARKDOWN ||
    layer.state === 'signed_off'
  ) {
    return { imported: false };
  }
  try {
    await cloud.createProposal({
      layerId: layer.id,
      baseHash: layer.draftHash,
      proposedMd: text,
      rationale: `Imported from ${file.path} on ${branch}`,
      runId: null,
    });
  } catch (error) {
    // The link itself stands; say why nothing was imported.
    if (error instanceof HttpError && error.status !== 401)
      return { imported: false, importError: error.code };
    throw error;
  }
  return { imported: true, importedFrom: file.path };
}
