import { describe, expect, it } from 'vitest';
import { checkAddMember, checkRemoveMember, checkUpdateMember, checkUpdateUser } from './members';

const plain = { callerOrgAdmin: false, callerProjectAdmin: false, memberCount: 3, adminCount: 1 };
const projectAdmin = { ...plain, callerProjectAdmin: true };
const orgAdmin = { ...plain, callerOrgAdmin: true };

describe('member rules', () => {
  it.each([
    ['plain member', plain, 'project_admin_only'],
    ['project admin', projectAdmin, null],
    ['organisation admin outside the admin list', orgAdmin, null],
  ])('adding as %s', (_name, facts, code) => {
    expect(checkAddMember(facts)).toBe(code);
  });

  it.each([
    ['a plain member removes another', plain, { isSelf: false, isAdmin: false }, 'project_admin_only'],
    ['a plain member leaves', plain, { isSelf: true, isAdmin: false }, null],
    ['the only admin leaves', projectAdmin, { isSelf: true, isAdmin: true }, 'last_admin'],
    [
      'the only member leaves',
      { ...projectAdmin, memberCount: 1 },
      { isSelf: true, isAdmin: true },
      'last_member',
    ],
    [
      'one of two admins is removed',
      { ...projectAdmin, adminCount: 2 },
      { isSelf: false, isAdmin: true },
      null,
    ],
  ])('removing: %s', (_name, facts, target, code) => {
    expect(checkRemoveMember(facts, target)).toBe(code);
  });

  it.each([
    ['the last admin loses the mark', projectAdmin, { isAdmin: false }, 'last_admin'],
    ['a second admin loses the mark', { ...projectAdmin, adminCount: 2 }, { isAdmin: false }, null],
    ['roles change by a plain member', plain, {}, 'project_admin_only'],
    ['the last admin keeps the mark', projectAdmin, { isAdmin: true }, null],
  ])('updating: %s', (_name, facts, change, code) => {
    expect(checkUpdateMember(facts, { isSelf: false, isAdmin: true }, change)).toBe(code);
  });

  it('lets organisation admins change other accounts only', () => {
    expect(checkUpdateUser(false, false)).toBe('admin_only');
    expect(checkUpdateUser(true, true)).toBe('cannot_change_self');
    expect(checkUpdateUser(true, false)).toBeNull();
  });
});
