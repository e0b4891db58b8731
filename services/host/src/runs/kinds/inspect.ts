import { lstat, readFile } from 'node:fs/promises';
import type { AgentModel } from '@tarvix/client/model';
import { stringify } from 'yaml';
import type { CloudClient } from '../../cloud/client';
import type { HostContext } from '../../context';
import { gitOk } from '../../git/run';
import type { AgentDocument } from '../../harness/types';
import { HttpError } from '../../http/errors';
import { inspectJob } from '../../jobs/inspect';
import { branchRef } from '../../repo/checkout';
import { commitOnBranch } from '../../repo/commit';
import { confine } from '../../repo/paths';
import { projectCheckout, requireBase } from '../../repo/project';
import { pushToOrigin } from '../../repo/remote';
import { launchRun } from '../launch';

export const INSPECT_BRANCH = 'tarvix/inspect';

const MAX_FILE_BYTES = 64 * 1024;
const MAX_TOTAL_BYTES = 1024 * 1024;
const READ_FIRST = /^(readme(\.md)?|package\.json|pyproject\.toml|go\.mod|cargo\.toml)$/i;
const READABLE = /\.(ts|tsx|js|jsx|mjs|py|rb|go|rs|java|kt|cs|php|vue|svelte|sql|md|json|toml|ya?ml)$/i;

/** The checkout's tracked files that an agent would read first, within a budget. */
export async function readSources(root: string, files: string[]): Promise<AgentDocument[]> {
  const ordered = [
    ...files.filter((file) => READ_FIRST.test(file)),
    ...files.filter((file) => !READ_FIRST.test(file) && READABLE.test(file) && !file.startsWith('.tarvix/')),
  ];
  const sources: AgentDocument[] = [];
  let total = 0;
  for (const file of ordered) {
    const full = confine(root, file);
    if (!full) continue;
    try {
      // lstat: a tracked symlink could point anywhere on the computer.
      const info = await lstat(full);
      if (!info.isFile() || info.size > MAX_FILE_BYTES || total + info.size > MAX_TOTAL_BYTES) continue;
      total += info.size;
      sources.push({ name: file, text: await readFile(full, 'utf8') });
    } catch {
      // deleted since git listed it
    }
  }
  return sources;
}

/** Repository inspection: maps on their own branch, product layer drafts as proposals. */
export async function startInspect(
  ctx: HostContext,
  cloud: CloudClient,
  model: AgentModel,
  projectId: string,
): Promise<string> {
  const root = await projectCheckout(ctx, projectId);
  return launchRun(ctx, cloud, model, {
    projectId,
    layerId: null,
    kind: 'inspect',
    busyKey: `inspect:${projectId}`,
    async prepare() {
      const base = await requireBase(root);
      const baseRef = await branchRef(root, base);
      if (!baseRef) throw new HttpError(409, 'no_base_branch');
      const project = await cloud.project(projectId);
      const product = (await cloud.nodes(projectId)).find((node) => node.kind === 'product') ?? null;
      return { baseRef, project, product };
    },
    async work(run, p) {
      run.emit({ type: 'status', text: 'Listing the checkout' });
      const files = (await gitOk(root, ['ls-files', '-z'])).split('\0').filter(Boolean);
      const sources = await readSources(root, files);
      const out = await run.agent(inspectJob, { projectName: p.project.name, files, sources }, root);

      run.emit({ type: 'status', text: `Committing the maps on ${INSPECT_BRANCH}` });
      const capabilities = { domains: out.domains };
      const journeys = { personas: out.personas, journeys: out.journeys, screens: out.screens };
      const commit = await commitOnBranch(root, {
        branch: INSPECT_BRANCH,
        from: p.baseRef,
        message: 'Draft maps from a repository inspection\n',
        files: [
          { path: '.tarvix/maps/capabilities.yaml', content: stringify(capabilities) },
          { path: '.tarvix/maps/journeys.yaml', content: stringify(journeys) },
          { path: '.tarvix/architecture.md', content: out.architectureMd },
          { path: '.tarvix/glossary.md', content: out.glossaryMd },
        ],
      });
      const pushed = await pushToOrigin(root, [`refs/heads/${INSPECT_BRANCH}:refs/heads/${INSPECT_BRANCH}`]);
      run.emit({
        type: 'output',
        summary: `Maps committed on ${INSPECT_BRANCH} (${commit.slice(0, 7)})${pushed.pushed ? ' and pushed' : ''}`,
      });

      if (!p.product) {
        run.emit({ type: 'status', text: 'The project has no product node for the layer drafts' });
        return;
      }
      let proposed = 0;
      for (const entry of p.product.layers) {
        const layer = await cloud.layer(entry.id);
        const draft = out.drafts[layer.kind];
        if (layer.state === 'signed_off' || draft.trim() === '' || draft === layer.draftMd) continue;
        await cloud.createProposal({
          layerId: layer.id,
          baseHash: layer.draftHash,
          proposedMd: draft,
          rationale: 'First draft from a repository inspection',
          runId: run.id,
        });
        proposed++;
      }
      run.emit({
        type: 'output',
        summary: `Proposed ${proposed} product layer draft${proposed === 1 ? '' : 's'}`,
      });
    },
  });
}
