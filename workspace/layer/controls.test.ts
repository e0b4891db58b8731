import { describe, expect, it } from 'vitest';
import { type ControlsInput, layerControls } from './controls';
import { changeEdit, isUnsaved, shownText } from './localEdit';
import { proposalsTabLabel } from './SidePanel';
import { publishToast } from './toasts';

const idle = { save: false, propose: false, publish: false, signOff: false };
const base: ControlsInput = {
  blocks: [],
  locked: false,
  mayWrite: true,
  unsaved: false,
  repoConfigured: false,
  signedOffCommit: null,
  editing: false,
  pending: idle,
};

describe('sign-off control on an unlocked layer', () => {
  it.each([
    // blocks, mayWrite, unsaved, repo → label, enabled, force, via
    [[], true, false, false, 'Sign off', true, false, 'cloud'],
    [[], true, false, true, 'Sign off', true, false, 'publish'],
    [[], false, false, true, 'Sign off', true, false, 'publish'],
    [[], true, true, true, 'Sign off', false, false, 'publish'],
    [['open_upward_cards'], true, false, false, 'Sign off anyway', true, true, 'cloud'],
    [['open_upward_cards'], false, false, true, 'Sign off anyway', true, true, 'publish'],
    [['open_upward_cards'], true, true, false, 'Sign off anyway', false, true, 'cloud'],
    [['open_upward_cards', 'pending_proposals'], true, false, false, 'Sign off', false, false, 'cloud'],
    [['not_owner'], false, false, true, 'Sign off', false, false, 'publish'],
    [['empty_draft'], true, false, false, 'Sign off', false, false, 'cloud'],
    [['some_new_reason'], true, false, false, 'Sign off', false, false, 'cloud'],
    [['open_upward_cards', 'some_new_reason'], true, false, false, 'Sign off', false, false, 'cloud'],
  ] as const)(
    'blocks %j, may write %s, unsaved %s, repo %s → %s',
    (blocks, mayWrite, unsaved, repo, label, enabled, force, via) => {
      const c = layerControls({ ...base, blocks, mayWrite, unsaved, repoConfigured: repo });
      expect(c.signOff).toEqual({ label, enabled, force, via, outline: label === 'Sign off anyway' });
      expect(c.showBlockers).toBe(blocks.length > 0);
      expect(c.save !== null).toBe(unsaved && mayWrite);
      expect(c.propose !== null).toBe(unsaved);
      expect(c.commit).toBeNull();
      expect(c.reopen).toBeNull();
    },
  );

  it.each(['signOff', 'publish'] as const)('is disabled while a %s call is pending', (call) => {
    expect(layerControls({ ...base, pending: { ...idle, [call]: true } }).signOff?.enabled).toBe(false);
  });

  it('disables only the button whose call is pending', () => {
    const c = layerControls({ ...base, unsaved: true, pending: { ...idle, save: true } });
    expect(c.save).toEqual({ enabled: false });
    expect(c.propose).toEqual({ enabled: true });
  });
});

describe('controls on a locked layer', () => {
  const locked = { ...base, locked: true, blocks: ['already_signed_off'] };
  it.each([
    [false, null, false],
    [true, null, true],
    [true, 'abcdef1234567', false],
    [false, 'abcdef1234567', false],
  ] as const)('repo %s, commit %s → Commit shown %s', (repoConfigured, signedOffCommit, commitShown) => {
    const c = layerControls({ ...locked, repoConfigured, signedOffCommit });
    expect(c.signOff).toBeNull();
    expect(c.commit !== null).toBe(commitShown);
    expect(c.reopen).toEqual({ enabled: true });
    expect(c.showBlockers).toBe(false);
    expect(c.toggle).toEqual({ label: 'Edit', enabled: false });
  });

  it('disables Commit while publishing', () => {
    const c = layerControls({ ...locked, repoConfigured: true, pending: { ...idle, publish: true } });
    expect(c.commit).toEqual({ enabled: false });
  });

  it('still offers Save and Propose for an edit made before the layer was signed off elsewhere', () => {
    const c = layerControls({ ...locked, unsaved: true, editing: true });
    expect(c.save).not.toBeNull();
    expect(c.propose).not.toBeNull();
    expect(c.toggle).toEqual({ label: 'Edit', enabled: false });
  });
});

describe('the local edit', () => {
  it('takes its base at the first change and keeps it through later changes and refreshes', () => {
    const first = changeEdit(null, 'a', 'h1');
    const later = changeEdit(first, 'ab', 'h2');
    expect(later).toEqual({ text: 'ab', base: 'h1' });
  });

  it.each([
    [null, 'stored', false, 'stored'],
    [{ text: 'changed', base: 'h' }, 'stored', true, 'changed'],
    [{ text: 'stored', base: 'h' }, 'stored', false, 'stored'],
    [{ text: 'stored', base: 'h' }, 'newer', true, 'stored'],
  ])('edit %j over %s → unsaved %s, shows %s', (edit, draftMd, unsaved, shown) => {
    expect(isUnsaved(edit, draftMd)).toBe(unsaved);
    expect(shownText(edit, draftMd)).toBe(shown);
  });
});

describe('publish toast', () => {
  it.each([
    [
      { commit: '0123456789abcdef', branch: 'tarvix/x', pushed: true, pushError: null },
      'Committed 0123456 on tarvix/x and pushed',
      undefined,
    ],
    [
      { commit: '0123456789abcdef', branch: 'b', pushed: false, pushError: 'no remote' },
      'Committed 0123456 on b',
      'no remote',
    ],
    [{ commit: 'abc', branch: 'b', pushed: false }, 'Committed abc on b', undefined],
  ])('%j', (reply, title, description) => {
    expect(publishToast(reply)).toEqual(description === undefined ? { title } : { title, description });
  });
});

describe('proposals tab label', () => {
  it.each([
    [0, 'Proposals'],
    [3, 'Proposals (3)'],
    [1234, 'Proposals (1.2k)'],
  ])('%i pending → %s', (pending, label) => {
    expect(proposalsTabLabel(pending)).toBe(label);
  });
});
