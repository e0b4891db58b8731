import type { CloudClient } from '../cloud/client';
import { checkedSlug, locateLayer } from '../cloud/locate';
import type { HostContext } from '../context';
import { HttpError } from '../http/errors';
import { branchRef, repoStatus } from './checkout';
import { commitOnBranch } from './commit';
import { projectCheckout, requireBase } from './project';
import { type PushResult, pushToOrigin } from './remote';

export interface Published extends PushResult {
  commit: string;
  branch: string;
}

export function signoffBranch(slug: string, kind: string): string {
  return `tarvix/signoff-${slug}-${kind}`;
}

export function draftPath(slug: string, kind: string): string {
  return `.tarvix/specs/${slug}/${kind}.md`;
}

/**
 * Signs a layer off on the server (unless it already is), commits its draft on
 * the layer's sign-off branch, pushes when there is an origin, and records the
 * commit on the server.
 */
export async function publishLayer(
  ctx: HostContext,
  cloud: CloudClient,
  projectId: string,
  layerId: string,
  force: boolean,
): Promise<Published> {
  const root = await projectCheckout(ctx, projectId);
  const status = await repoStatus(root);
  if (status.tarvixDirty.length > 0) throw new HttpError(409, 'tarvix_dirty', { paths: status.tarvixDirty });
  const base = await requireBase(root);
  const baseRef = await branchRef(root, base);
  if (!baseRef) throw new HttpError(409, 'no_base_branch');

  let { node, layer } = await locateLayer(cloud, projectId, layerId);
  const slug = checkedSlug(node);
  if (layer.state !== 'signed_off') {
    await cloud.signOff(layerId, force);
    ({ node, layer } = await locateLayer(cloud, projectId, layerId));
  }
  const branch = signoffBranch(slug, layer.kind);
  const commit = await commitOnBranch(root, {
    branch,
    from: baseRef,
    files: [{ path: draftPath(slug, layer.kind), content: layer.draftMd }],
    message: `Sign off ${node.title}: ${layer.kind}\n\nSigned off in Tarvix (layer ${layer.id}).\n`,
  });
  const pushed = await pushToOrigin(root, [`refs/heads/${branch}:refs/heads/${branch}`]);
  await cloud.recordCommit(layerId, commit, branch);
  return { commit, branch, ...pushed };
}
