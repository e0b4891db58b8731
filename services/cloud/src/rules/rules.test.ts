import { canSignOff } from '@tarvix/client/model';
import { describe, expect, it } from 'vitest';
import { type SignOffFacts, signOffBlockers } from './blockers';
import { draftHash } from './draft';
import { checkStatusMove, parentAllowed } from './nodes';

describe('node rules', () => {
  const feature = { kind: 'feature' as const, branch: 'feat/x', allLayersSignedOff: true };

  it.each([
    ['shaping', 'ready', feature, null],
    ['ready', 'building', feature, null],
    ['building', 'shipped', feature, null],
    ['shaping', 'shaping', feature, null],
    ['shaping', 'building', feature, 'invalid_transition'],
    ['ready', 'shaping', feature, 'invalid_transition'],
    ['shipped', 'building', feature, 'invalid_transition'],
    ['shaping', 'ready', { ...feature, allLayersSignedOff: false }, 'layers_not_signed_off'],
    ['ready', 'building', { ...feature, branch: null }, 'no_branch'],
    ['shaping', 'ready', { ...feature, kind: 'product' as const }, 'invalid_transition'],
  ] as const)('%s → %s', (from, to, facts, code) => {
    expect(checkStatusMove(from, to, facts)).toBe(code);
  });

  it('places epics under the product and features under the product or an epic', () => {
    expect(parentAllowed('epic', 'product')).toBe(true);
    expect(parentAllowed('epic', 'epic')).toBe(false);
    expect(parentAllowed('feature', 'epic')).toBe(true);
    expect(parentAllowed('feature', 'feature')).toBe(false);
  });
});

describe('sign-off blockers', () => {
  const clear: SignOffFacts = {
    ownedByOther: false,
    state: 'draft',
    draftMd: '# Goal',
    upperUnsigned: false,
    pendingProposals: 0,
    openUpwardCards: 0,
  };

  it.each([
    ['not_owner', { ownedByOther: true }],
    ['already_signed_off', { state: 'signed_off' as const }],
    ['empty_draft', { draftMd: ' \n ' }],
    ['upper_layer_not_signed_off', { upperUnsigned: true }],
    ['pending_proposals', { pendingProposals: 2 }],
    ['open_upward_cards', { openUpwardCards: 1 }],
  ])('%s stands alone', (code, facts) => {
    expect(signOffBlockers({ ...clear, ...facts })).toEqual([code]);
  });

  it('lists every standing blocker in table order, and only soft ones yield to force', () => {
    const all = signOffBlockers({
      ownedByOther: true,
      state: 'signed_off',
      draftMd: '',
      upperUnsigned: true,
      pendingProposals: 1,
      openUpwardCards: 1,
    });
    expect(all).toEqual([
      'not_owner',
      'already_signed_off',
      'empty_draft',
      'upper_layer_not_signed_off',
      'pending_proposals',
      'open_upward_cards',
    ]);
    expect(canSignOff(signOffBlockers({ ...clear, openUpwardCards: 1 }), true)).toBe(true);
    expect(canSignOff(signOffBlockers({ ...clear, openUpwardCards: 1, pendingProposals: 1 }), true)).toBe(
      false,
    );
  });
});

describe('draft hash', () => {
  it('differs for the same text at another revision, so a reverted draft still refuses old edits', () => {
    expect(draftHash('l', 0, 'a')).not.toBe(draftHash('l', 2, 'a'));
    expect(draftHash('l', 1, 'a')).toBe(draftHash('l', 1, 'a'));
  });
});
