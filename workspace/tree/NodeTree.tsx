import { Plus } from 'lucide-react';
import { useMemo } from 'react';
import { Tooltip } from '../ui';
import { KindIcon } from './KindIcon';
import { LayerDot } from './LayerDot';
import {
  type LayerKindName,
  type LayerStateName,
  layerDotTooltip,
  type NodeStatusName,
  showsStatusBadge,
} from './look';
import { rowIndent, type TreeNode, treeRows } from './order';
import { StatusBadge } from './StatusBadge';

export interface TreeNodeView extends TreeNode {
  status: NodeStatusName;
  layers: readonly { id: string; kind: LayerKindName; state: LayerStateName }[];
}

export interface NodeTreeProps {
  nodes: readonly TreeNodeView[];
  currentNodeId: string | undefined;
  onOpen: (nodeId: string) => void;
  onNew: () => void;
}

export function NodeTree({ nodes, currentNodeId, onOpen, onNew }: NodeTreeProps) {
  const rows = useMemo(() => treeRows(nodes), [nodes]);
  return (
    <nav aria-label="Map" className="flex flex-col gap-0.5">
      <div className="flex items-center justify-between px-2 pt-3 pb-1">
        <h2 className="font-semibold text-[11px] text-zinc-500 uppercase tracking-wide dark:text-zinc-400">
          Map
        </h2>
        <Tooltip content="New epic or feature">
          <button
            type="button"
            onClick={onNew}
            aria-label="New epic or feature"
            className="rounded p-1 text-zinc-500 hover:bg-zinc-200 focus-visible:outline-2 focus-visible:outline-sky-500 dark:text-zinc-400 dark:hover:bg-zinc-800"
          >
            <Plus className="size-3.5" aria-hidden />
          </button>
        </Tooltip>
      </div>
      {rows.map(({ node, depth }) => {
        const current = node.id === currentNodeId;
        return (
          <button
            key={node.id}
            type="button"
            onClick={() => onOpen(node.id)}
            aria-current={current ? 'page' : undefined}
            style={{ paddingLeft: rowIndent(depth) }}
            className={`flex w-full items-center gap-1.5 rounded py-1 pr-2 text-left text-sm focus-visible:outline-2 focus-visible:outline-sky-500 ${
              current
                ? 'bg-sky-100 text-sky-950 dark:bg-sky-900/40 dark:text-sky-50'
                : 'hover:bg-zinc-200/70 dark:hover:bg-zinc-800'
            }`}
          >
            <KindIcon kind={node.kind} />
            <span className="min-w-0 flex-1 truncate">{node.title}</span>
            {node.layers.map((layer) => (
              <LayerDot key={layer.id} state={layer.state} tooltip={layerDotTooltip(layer)} />
            ))}
            {showsStatusBadge(node) && <StatusBadge status={node.status} />}
          </button>
        );
      })}
    </nav>
  );
}
