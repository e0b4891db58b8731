import { useQuery } from '@tanstack/react-query';
import { reconcileNode, startRun, useApi, usePlainHostApi } from '@tarvix/client/api';
import { queries, useAction } from '@tarvix/client/cache';
import type { Layer, Node, RunKind } from '@tarvix/client/model';
import { Button, Tooltip } from '../ui';
import { ModelPicker } from './ModelPicker';
import { SessionMenu } from './SessionMenu';
import { applyLabel, isBusy, packButton, reconcileBranch, reconcileTooltip } from './toolbar';

interface Props {
  projectId: string;
  node: Node;
  layer: Layer;
}

/** The agent actions of a layer, one row under its header. */
export function LayerToolbar({ projectId, node, layer }: Props) {
  const { api, hostApi } = useApi();
  const plainHost = usePlainHostApi();
  const runs = useQuery(queries.runs(api, projectId, layer.id)).data ?? [];
  const pack = useQuery(queries.pack(api, layer.id)).data;
  const cards = useQuery(queries.cards(api, layer.id)).data ?? [];
  const repoConfigured = useQuery(queries.repo(plainHost, projectId)).data?.configured === true;

  // Every run start of the toolbar shares this one pending state.
  const start = useAction((kind: RunKind) => startRun(hostApi, { projectId, layerId: layer.id, kind }));
  const reconcile = useAction(() => reconcileNode(hostApi, projectId, node.id));

  const busy = isBusy(runs, start.isPending);
  const locked = layer.state === 'signed_off';
  const answered = cards.filter((card) => card.status === 'answered').length;
  const packLook = packButton(pack);
  const branch = reconcileBranch(node, layer, repoConfigured);

  return (
    <div
      role="toolbar"
      aria-label="Agent"
      className="flex shrink-0 flex-wrap items-center gap-1.5 border-b border-zinc-200 px-4 py-1.5 dark:border-zinc-800"
    >
      <Tooltip content="Ask the agent for the most important open questions">
        <Button
          size="sm"
          variant="secondary"
          disabled={busy || locked}
          onClick={() => start.mutate('shape_layer')}
        >
          Shape
        </Button>
      </Tooltip>
      {answered > 0 && (
        <Tooltip content="Turn answered cards into a draft proposal">
          <Button
            size="sm"
            variant="secondary"
            disabled={busy || locked}
            onClick={() => start.mutate('apply_answers')}
          >
            {applyLabel(answered)}
          </Button>
        </Tooltip>
      )}
      <Tooltip content={packLook.tooltip}>
        <Button size="sm" variant="ghost" disabled={busy} onClick={() => start.mutate('build_pack')}>
          {packLook.label}
        </Button>
      </Tooltip>
      {branch !== null && (
        <Tooltip content={reconcileTooltip(branch)}>
          <Button
            size="sm"
            variant="outline"
            disabled={busy || reconcile.isPending}
            onClick={() => reconcile.mutate()}
          >
            Reconcile
          </Button>
        </Tooltip>
      )}
      <div className="ml-auto flex items-center gap-1.5">
        <ModelPicker />
        <SessionMenu projectId={projectId} nodeId={node.id} layerId={layer.id} busy={busy} />
      </div>
    </div>
  );
}
