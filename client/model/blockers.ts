export type BlockerSeverity = 'hard' | 'soft';

export const BLOCKER_SEVERITY: Readonly<Record<string, BlockerSeverity>> = {
  not_owner: 'hard',
  already_signed_off: 'hard',
  empty_draft: 'hard',
  upper_layer_not_signed_off: 'hard',
  pending_proposals: 'hard',
  open_upward_cards: 'soft',
};

/** Codes missing from the table count as hard, so an unknown reason never lets a sign-off through. */
export function blockerSeverity(code: string): BlockerSeverity {
  return Object.hasOwn(BLOCKER_SEVERITY, code) ? (BLOCKER_SEVERITY[code] ?? 'hard') : 'hard';
}

export function canSignOff(blocks: readonly string[], override = false): boolean {
  if (blocks.length === 0) return true;
  return override && blocks.every((code) => blockerSeverity(code) === 'soft');
}
