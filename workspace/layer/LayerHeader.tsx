import type { Layer, Member } from '@tarvix/client/model';
import { LAYER_STATE_LABELS } from '@tarvix/client/model';
import { GitCommitHorizontal } from 'lucide-react';
import { LayerDot } from '../tree/LayerDot';
import { Button, Tooltip } from '../ui';
import type { Controls } from './controls';
import { OwnerSelect } from './OwnerSelect';
import { SignOffControls } from './SignOffControls';

export interface HeaderActions {
  onOwner(memberId: string): void;
  onToggle(): void;
  onSave(): void;
  onPropose(): void;
  onSignOff(force: boolean, via: 'publish' | 'cloud'): void;
  onCommit(): void;
  onReopen(): void;
}

interface Props extends HeaderActions {
  layer: Layer;
  members: readonly Member[];
  controls: Controls;
  blockerTexts: readonly string[];
}

function CommitMark({ commit }: { commit: string }) {
  return (
    <Tooltip content={`Committed as ${commit}`}>
      <span className="inline-flex items-center gap-1 font-mono text-xs text-zinc-600 dark:text-zinc-400">
        <GitCommitHorizontal className="size-4" aria-hidden />
        {commit.slice(0, 7)}
      </span>
    </Tooltip>
  );
}

export function LayerHeader({ layer, members, controls, blockerTexts, ...on }: Props) {
  const label = LAYER_STATE_LABELS[layer.state];
  return (
    <div className="flex flex-wrap items-center gap-2 border-b border-zinc-200 px-3 py-2 dark:border-zinc-800">
      <LayerDot state={layer.state} />
      <span className="text-sm text-zinc-600 dark:text-zinc-400">{label}</span>
      {layer.signedOffCommit && <CommitMark commit={layer.signedOffCommit} />}
      <OwnerSelect ownerId={layer.ownerId} members={members} onChoose={on.onOwner} />
      <div className="ml-auto flex flex-wrap items-center gap-2">
        <Button size="sm" variant="ghost" disabled={!controls.toggle.enabled} onClick={on.onToggle}>
          {controls.toggle.label}
        </Button>
        {controls.save && (
          <Button size="sm" disabled={!controls.save.enabled} onClick={on.onSave}>
            Save
          </Button>
        )}
        {controls.propose && (
          <Button size="sm" variant="outline" disabled={!controls.propose.enabled} onClick={on.onPropose}>
            Propose
          </Button>
        )}
        <SignOffControls
          controls={controls}
          blockerTexts={blockerTexts}
          onSignOff={on.onSignOff}
          onCommit={on.onCommit}
          onReopen={on.onReopen}
        />
      </div>
    </div>
  );
}
