import { describe, expect, it } from 'vitest';
import { canSendInvite, invitePayload, isKnownAddress } from './invite';
import { type MemberLike, mayManage, rowControls, suggestions } from './memberRules';
import { type RoleName, roleToggleDisabled, toggleRole } from './roles';
import { userBadges, userMenu } from './userRules';

describe('role toggles', () => {
  it('keeps the order of clicks and never empties the list', () => {
    expect(toggleRole(['dev'], 'po')).toEqual(['dev', 'po']);
    const roles = toggleRole(['po'], 'dev');
    expect(toggleRole(roles, 'po')).toEqual(['dev']);
    expect(roleToggleDisabled(['po'], 'po', false)).toBe(true);
    expect(roleToggleDisabled(['po'], 'dev', false)).toBe(false);
    expect(roleToggleDisabled(['po', 'dev'] as RoleName[], 'po', false)).toBe(false);
    expect(roleToggleDisabled(['po', 'dev'] as RoleName[], 'dev', true)).toBe(true);
  });
});

const member = (id: string, isAdmin: boolean): MemberLike => ({
  id,
  name: `N${id}`,
  email: `${id}@x.io`,
  isAdmin,
});
const idle = { changing: false, removing: false };

describe('members dialog rules', () => {
  it("locks the only admin's admin and remove buttons, also on their own row", () => {
    const members = [member('me', true), member('b', false)];
    const own = rowControls(members[0]!, { meId: 'me', mayManage: true, adminCount: 1, ...idle });
    expect(own).toMatchObject({ adminDisabled: true, removeDisabled: true, removeTooltip: 'Leave project' });
    const other = rowControls(members[1]!, { meId: 'me', mayManage: true, adminCount: 1, ...idle });
    expect(other).toMatchObject({
      adminDisabled: false,
      adminTooltip: 'Make admin',
      removeDisabled: false,
      removeQuestion: 'Remove Nb from the project?',
    });
  });

  it('lets a plain member only leave', () => {
    const ctx = { meId: 'me', mayManage: false, adminCount: 1, ...idle };
    const own = rowControls(member('me', false), ctx);
    const admin = rowControls(member('a', true), { ...ctx, adminCount: 2 });
    expect(own).toMatchObject({ showAdmin: false, rolesDisabled: true, removeDisabled: false });
    expect(own.removeQuestion).toBe('Leave this project?');
    expect(admin).toMatchObject({ showAdmin: false, rolesDisabled: true, removeDisabled: true });
  });

  it('disables controls while a change or removal runs', () => {
    const ctx = { meId: 'me', mayManage: true, adminCount: 2, changing: true, removing: true };
    expect(rowControls(member('a', true), ctx)).toMatchObject({
      rolesDisabled: true,
      adminDisabled: true,
      removeDisabled: true,
      adminTooltip: 'Remove admin',
    });
  });

  it('derives who may manage and who can be suggested', () => {
    const members = [member('me', false), member('b', true)];
    expect(mayManage({ id: 'me', isAdmin: false }, members)).toBe(false);
    expect(mayManage({ id: 'me', isAdmin: true }, members)).toBe(true);
    expect(mayManage({ id: 'b', isAdmin: false }, members)).toBe(true);
    expect(suggestions([{ id: 'b' }, { id: 'c' }], members)).toEqual([{ id: 'c' }]);
  });
});

describe('invite form', () => {
  const list = [{ email: 'ann@x.io', name: 'Ann' }];
  it('sends no name for a known colleague in any letter case', () => {
    expect(isKnownAddress(' ANN@x.io ', list)).toBe(true);
    expect(invitePayload(' ANN@x.io ', 'Someone', list)).toEqual({ email: 'ANN@x.io' });
    expect(invitePayload('bob@x.io', '  Bob ', list)).toEqual({ email: 'bob@x.io', name: 'Bob' });
    expect(invitePayload('bob@x.io', '  ', list)).toEqual({ email: 'bob@x.io' });
  });

  it.each([
    ['bob', false, false],
    ['bob@', false, true],
    ['bob@x.io', true, false],
  ])('address %j busy %s: send enabled %s', (address, busy, enabled) => {
    expect(canSendInvite(address, busy)).toBe(enabled);
  });
});

describe('users dialog', () => {
  const user = { id: 'u', name: 'Ann', isAdmin: false, invited: true, disabled: false };
  it('has no menu on the own row and offers resend only to live invitations', () => {
    expect(userMenu(user, 'u')).toEqual([]);
    expect(userMenu(user, 'me').map((item) => item.label)).toEqual([
      'Resend invite',
      'Make admin',
      'Deactivate',
    ]);
    const off = { ...user, isAdmin: true, disabled: true };
    expect(userMenu(off, 'me').map((item) => item.label)).toEqual(['Remove admin', 'Reactivate']);
    expect(userBadges(off, 'me')).toEqual([{ label: 'admin' }, { label: 'deactivated', danger: true }]);
  });
});
