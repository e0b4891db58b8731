import { useQuery } from '@tanstack/react-query';
import { setLayerOwner, useApi, usePlainHostApi } from '@tarvix/client/api';
import { queries } from '@tarvix/client/cache';
import { codeText, describeError } from '@tarvix/client/errors';
import { useState } from 'react';
import { CardsTab } from '../cards';
import type { LayerViewProps } from '../frame/slots';
import { ProposalsTab } from '../proposals/ProposalsTab';
import { LayerToolbar, RunStrip, RunsTab } from '../runs';
import { ThreadsTab } from '../threads';
import { useLayerActions } from './actions';
import { BlockerStrip } from './BlockerStrip';
import { layerControls } from './controls';
import { DraftEditor } from './DraftEditor';
import { GfmPreview } from './GfmPreview';
import { LayerHeader } from './LayerHeader';
import { changeEdit, isUnsaved, type LocalEdit, shownText } from './localEdit';
import { SidePanel } from './SidePanel';

export function LayerPage({ projectId, node, layerId, cardId }: LayerViewProps) {
  const clients = useApi();
  const layerQuery = useQuery(queries.layer(clients.api, layerId));
  const me = useQuery(queries.me(clients.api)).data;
  const members = useQuery(queries.project(clients.api, projectId)).data?.members ?? [];
  const plainHost = usePlainHostApi();
  const repoConfigured = useQuery(queries.repo(plainHost, projectId)).data?.configured === true;
  const pendingProposals = useQuery(queries.proposals(clients.api, layerId)).data?.length ?? 0;

  const [editing, setEditing] = useState(false);
  const [edit, setEdit] = useState<LocalEdit | null>(null);
  // A text typed while the call was out stays; only the text that was taken is dropped.
  const actions = useLayerActions({
    clients,
    projectId,
    layerId,
    onEditTaken: (sent) => setEdit((current) => (current?.text === sent.text ? null : current)),
  });

  const layer = layerQuery.data;
  if (!layer) {
    return layerQuery.error ? (
      <p className="p-4 text-sm text-zinc-500">{describeError(layerQuery.error)}</p>
    ) : null;
  }

  const locked = layer.state === 'signed_off';
  const mayWrite = layer.ownerId === null || layer.ownerId === me?.id;
  const unsaved = isUnsaved(edit, layer.draftMd);
  const text = shownText(edit, layer.draftMd);
  const blockerTexts = layer.blocks.map(codeText);
  const controls = layerControls({
    blocks: layer.blocks,
    locked,
    mayWrite,
    unsaved,
    repoConfigured,
    signedOffCommit: layer.signedOffCommit,
    editing,
    pending: {
      save: actions.save.isPending,
      propose: actions.propose.isPending,
      publish: actions.publish.isPending,
      signOff: actions.signOff.isPending,
    },
  });

  return (
    <div className="@container flex h-full min-h-0 flex-col">
      <div className="flex min-h-0 flex-1 flex-col @2xl:flex-row">
        <section aria-label="Draft" className="flex min-h-0 min-w-0 flex-1 flex-col">
          <LayerHeader
            layer={layer}
            members={members}
            controls={controls}
            blockerTexts={blockerTexts}
            onOwner={(ownerId) => {
              // Outside the action runner: the stored owner shows once the layer refreshes.
              setLayerOwner(clients.api, layerId, ownerId).catch(() => undefined);
            }}
            onToggle={() => setEditing((e) => !e)}
            onSave={() => edit && actions.save.mutate(edit)}
            onPropose={() => edit && actions.propose.mutate(edit)}
            onSignOff={(force, via) => (via === 'publish' ? actions.publish : actions.signOff).mutate(force)}
            onCommit={() => actions.publish.mutate(false)}
            onReopen={() => actions.reopen.mutate()}
          />
          <LayerToolbar projectId={projectId} node={node} layer={layer} />
          {editing && !locked ? (
            <DraftEditor
              value={text}
              onChange={(next) => setEdit((current) => changeEdit(current, next, layer.draftHash))}
              className="flex-1"
              autoFocus
            />
          ) : (
            <div className="min-h-0 flex-1 overflow-auto px-4 py-3">
              <GfmPreview text={text} />
            </div>
          )}
          <RunStrip projectId={projectId} layerId={layerId} />
          {controls.showBlockers && <BlockerStrip texts={blockerTexts} />}
        </section>
        <aside
          aria-label="Layer panel"
          className="flex h-1/2 min-h-0 flex-col border-t border-zinc-200 @2xl:h-auto @2xl:w-2/5 @2xl:max-w-[26rem] @2xl:min-w-[18rem] @2xl:border-t-0 @2xl:border-l dark:border-zinc-800"
        >
          <SidePanel
            pendingProposals={pendingProposals}
            content={{
              cards: () => <CardsTab projectId={projectId} node={node} layer={layer} cardId={cardId} />,
              proposals: () => <ProposalsTab layer={layer} mayDecide={mayWrite} />,
              threads: () => <ThreadsTab projectId={projectId} layerId={layerId} />,
              runs: () => <RunsTab projectId={projectId} layerId={layerId} />,
            }}
          />
        </aside>
      </div>
    </div>
  );
}
