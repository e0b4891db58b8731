import type { LayerState } from '@tarvix/client/model';

export interface SignOffFacts {
  /** The caller is not the owner of an owned layer. */
  ownedByOther: boolean;
  state: LayerState;
  draftMd: string;
  /** Some layer above this one on the node is not signed off. */
  upperUnsigned: boolean;
  pendingProposals: number;
  /** Cards raised onto this layer from a lower one that are neither applied nor dismissed. */
  openUpwardCards: number;
}

/** The blockers that stand for one user, in the order of the blocker table. */
export function signOffBlockers(f: SignOffFacts): string[] {
  const blocks: string[] = [];
  if (f.ownedByOther) blocks.push('not_owner');
  if (f.state === 'signed_off') blocks.push('already_signed_off');
  if (f.draftMd.trim() === '') blocks.push('empty_draft');
  if (f.upperUnsigned) blocks.push('upper_layer_not_signed_off');
  if (f.pendingProposals > 0) blocks.push('pending_proposals');
  if (f.openUpwardCards > 0) blocks.push('open_upward_cards');
  return blocks;
}
