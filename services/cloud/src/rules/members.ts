// Who may change a project's members, apart from storage so it is tested directly.

export interface MemberFacts {
  /** The caller administers the organisation. */
  callerOrgAdmin: boolean;
  /** The caller administers the project. */
  callerProjectAdmin: boolean;
  /** Number of the project's members and of its admins. */
  memberCount: number;
  adminCount: number;
}

export interface TargetFacts {
  isSelf: boolean;
  isAdmin: boolean;
}

const mayManage = (f: MemberFacts) => f.callerOrgAdmin || f.callerProjectAdmin;

/** Adding or inviting someone to the project. */
export function checkAddMember(f: MemberFacts): string | null {
  return mayManage(f) ? null : 'project_admin_only';
}

/** Changing roles or the admin mark of a member. */
export function checkUpdateMember(
  f: MemberFacts,
  target: TargetFacts,
  change: { isAdmin?: boolean },
): string | null {
  if (!mayManage(f)) return 'project_admin_only';
  if (change.isAdmin === false && target.isAdmin && f.adminCount <= 1) return 'last_admin';
  return null;
}

/** Removing a member; anyone may leave, only managers remove others. */
export function checkRemoveMember(f: MemberFacts, target: TargetFacts): string | null {
  if (!target.isSelf && !mayManage(f)) return 'project_admin_only';
  if (f.memberCount <= 1) return 'last_member';
  if (target.isAdmin && f.adminCount <= 1) return 'last_admin';
  return null;
}

/** Organisation admins change other accounts, never their own. */
export function checkUpdateUser(callerOrgAdmin: boolean, isSelf: boolean): string | null {
  if (!callerOrgAdmin) return 'admin_only';
  if (isSelf) return 'cannot_change_self';
  return null;
}
