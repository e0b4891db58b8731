import { canSignOff } from '@tarvix/client/model';

// What the header row offers for one layer, derived from the newest record and
// the page's own state, so every combination can be checked without rendering.

export interface ControlsInput {
  blocks: readonly string[];
  locked: boolean;
  mayWrite: boolean;
  unsaved: boolean;
  repoConfigured: boolean;
  signedOffCommit: string | null;
  /** The current mode; a locked layer is always previewed. */
  editing: boolean;
  pending: { save: boolean; propose: boolean; publish: boolean; signOff: boolean };
}

export interface Button {
  enabled: boolean;
}

export interface SignOffButton extends Button {
  label: 'Sign off' | 'Sign off anyway';
  outline: boolean;
  /** Sent with the call: true only when every blocker is soft. */
  force: boolean;
  /** With a linked local repository the local host signs off and commits. */
  via: 'publish' | 'cloud';
}

export interface Controls {
  toggle: Button & { label: 'Edit' | 'Preview' };
  /** Null where the control is not shown. */
  save: Button | null;
  propose: Button | null;
  signOff: SignOffButton | null;
  commit: Button | null;
  reopen: Button | null;
  showBlockers: boolean;
}

export function layerControls(input: ControlsInput): Controls {
  const { blocks, locked, unsaved, pending } = input;
  const clear = canSignOff(blocks);
  const softOnly = !clear && canSignOff(blocks, true);
  const publishing = pending.publish || pending.signOff;
  return {
    toggle: { label: input.editing && !locked ? 'Preview' : 'Edit', enabled: !locked },
    save: unsaved && input.mayWrite ? { enabled: !pending.save } : null,
    propose: unsaved ? { enabled: !pending.propose } : null,
    signOff: locked
      ? null
      : {
          label: softOnly ? 'Sign off anyway' : 'Sign off',
          outline: softOnly,
          enabled: (clear || softOnly) && !unsaved && !publishing,
          force: softOnly,
          via: input.repoConfigured ? 'publish' : 'cloud',
        },
    commit: locked && input.repoConfigured && !input.signedOffCommit ? { enabled: !pending.publish } : null,
    reopen: locked ? { enabled: true } : null,
    showBlockers: blocks.length > 0 && !locked,
  };
}
