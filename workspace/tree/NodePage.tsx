import { useQuery } from '@tanstack/react-query';
import { linkBranch, updateNode, useApi, usePlainHostApi } from '@tarvix/client/api';
import { queries, useAction } from '@tarvix/client/cache';
import { describeError } from '@tarvix/client/errors';
import type { Node, NodeStatus } from '@tarvix/client/model';
import { MessagesSquare } from 'lucide-react';
import { Tabs } from 'radix-ui';
import { useState } from 'react';
import { toast } from 'sonner';
import type { Route } from '../frame/route';
import { type Navigate, useFrameSlots } from '../frame/slots';
import { Tooltip } from '../ui';
import { BranchField } from './BranchField';
import { IMPORTED_TOAST } from './branch';
import { DraftView } from './DraftView';
import { LayerDot } from './LayerDot';
import { impactSelected, nodeTabs, selectedLayer, tabRoute } from './page';
import { StatusSelect } from './StatusSelect';

export interface NodePageProps {
  projectId: string;
  route: Extract<Route, { view: 'node' }>;
  navigate: Navigate;
}

export function NodePage({ projectId, route, navigate }: NodePageProps) {
  const { api } = useApi();
  const node = useQuery(queries.node(api, route.nodeId));
  if (!node.data) {
    // A node that is gone (deleted, or a stale route) says so rather than stay blank.
    return node.isError ? (
      <p role="alert" className="p-6 text-red-600 text-sm dark:text-red-400">
        {describeError(node.error)}
      </p>
    ) : null;
  }
  return <NodeContent projectId={projectId} node={node.data} route={route} navigate={navigate} />;
}

function NodeContent({ projectId, node, route, navigate }: NodePageProps & { node: Node }) {
  const { api, hostApi } = useApi();
  const plainHost = usePlainHostApi();
  const slots = useFrameSlots();
  const repo = useQuery(queries.repo(plainHost, projectId));
  const [threadsOpen, setThreadsOpen] = useState(false);
  const setStatus = useAction((status: NodeStatus) => updateNode(api, node.id, { status }));
  const setBranch = useAction(async (branch: string | null) => {
    if (repo.data?.configured) {
      const reply = await linkBranch(hostApi, projectId, node.id, branch);
      if (reply.imported === true) toast.info(IMPORTED_TOAST);
      return;
    }
    await updateNode(api, node.id, { branch });
  });

  const tabs = nodeTabs(node);
  const impact = impactSelected(node, route.tab);
  const layerKind = selectedLayer(node, route.layer);
  const layer = node.layers.find((item) => item.kind === layerKind);
  const current = impact ? 'impact' : layerKind;
  const { LayerView, ImpactView, NodeThreads } = slots;

  // Manual activation: arrows move between tabs, Enter or Space opens one, so
  // passing over a tab does not load its layer page.
  return (
    <Tabs.Root
      value={current ?? ''}
      onValueChange={(value) => {
        const tab = tabs.find((item) => item === value);
        if (tab) navigate(tabRoute(node.id, tab));
      }}
      activationMode="manual"
      className="@container flex h-full min-h-0 flex-col"
    >
      <header className="flex flex-wrap items-center gap-4 border-zinc-200 border-b px-4 py-2 dark:border-zinc-800">
        <div className="min-w-0">
          <div className="text-[11px] text-zinc-500 dark:text-zinc-400">{node.kind}</div>
          <h1 className="truncate font-semibold text-base">{node.title}</h1>
        </div>
        <Tabs.List aria-label="Layers" className="flex gap-1">
          {tabs.map((tab) => {
            const tabLayer = node.layers.find((item) => item.kind === tab);
            return (
              <Tabs.Trigger
                key={tab}
                value={tab}
                className="flex items-center gap-1.5 rounded px-2 py-1 text-sm text-zinc-600 hover:bg-zinc-100 focus-visible:outline-2 focus-visible:outline-sky-500 data-[state=active]:bg-zinc-200 data-[state=active]:font-medium data-[state=active]:text-zinc-900 dark:text-zinc-400 dark:data-[state=active]:bg-zinc-800 dark:data-[state=active]:text-zinc-100 dark:hover:bg-zinc-900"
              >
                {tabLayer && <LayerDot state={tabLayer.state} />}
                {tab}
              </Tabs.Trigger>
            );
          })}
        </Tabs.List>
        <div className="ml-auto flex items-center gap-2">
          {node.kind !== 'product' && (
            <>
              <BranchField branch={node.branch} onSave={(branch) => setBranch.mutate(branch)} />
              <StatusSelect status={node.status} onChange={(status) => setStatus.mutate(status)} />
            </>
          )}
          <Tooltip content="Threads on this node">
            <button
              type="button"
              aria-label="Threads on this node"
              aria-pressed={threadsOpen}
              onClick={() => setThreadsOpen((open) => !open)}
              className="rounded p-1.5 text-zinc-500 hover:bg-zinc-100 focus-visible:outline-2 focus-visible:outline-sky-500 dark:hover:bg-zinc-800"
            >
              <MessagesSquare aria-hidden className="size-4" />
            </button>
          </Tooltip>
        </div>
      </header>
      <div className="relative flex min-h-0 flex-1">
        <Tabs.Content value={current ?? ''} className="min-w-0 flex-1 overflow-y-auto outline-none">
          {impact
            ? ImpactView && <ImpactView projectId={projectId} navigate={navigate} node={node} />
            : layer &&
              (LayerView ? (
                <LayerView
                  key={layer.id}
                  projectId={projectId}
                  navigate={navigate}
                  node={node}
                  layerId={layer.id}
                  cardId={route.cardId}
                />
              ) : (
                <DraftView key={layer.id} layerId={layer.id} />
              ))}
        </Tabs.Content>
        {threadsOpen && (
          <aside
            aria-label="Threads"
            className="absolute top-0 right-0 bottom-0 w-80 overflow-y-auto border-zinc-200 border-l bg-white shadow-xl @5xl:static @5xl:shadow-none dark:border-zinc-800 dark:bg-zinc-950"
          >
            {NodeThreads && <NodeThreads projectId={projectId} navigate={navigate} node={node} />}
          </aside>
        )}
      </div>
    </Tabs.Root>
  );
}
