export interface MemberLike {
  id: string;
  name: string;
  email: string;
  isAdmin: boolean;
}

export function mayManage(me: { id: string; isAdmin: boolean } | undefined, members: readonly MemberLike[]) {
  if (!me) return false;
  return me.isAdmin || members.some((member) => member.id === me.id && member.isAdmin);
}

export function adminCount(members: readonly MemberLike[]): number {
  return members.filter((member) => member.isAdmin).length;
}

export function suggestions<C extends { id: string }>(
  colleagues: readonly C[],
  members: readonly MemberLike[],
) {
  const ids = new Set(members.map((member) => member.id));
  return colleagues.filter((colleague) => !ids.has(colleague.id));
}

export interface RowContext {
  meId: string | undefined;
  mayManage: boolean;
  adminCount: number;
  changing: boolean;
  removing: boolean;
}

export interface RowControls {
  rolesDisabled: boolean;
  showAdmin: boolean;
  adminDisabled: boolean;
  adminTooltip: string;
  removeDisabled: boolean;
  removeTooltip: string;
  removeQuestion: string;
}

// The dialog disables what the server would refuse; the server still decides.
export function rowControls(member: MemberLike, ctx: RowContext): RowControls {
  const own = member.id === ctx.meId;
  const lastAdmin = member.isAdmin && ctx.adminCount <= 1;
  return {
    rolesDisabled: !ctx.mayManage || ctx.changing,
    showAdmin: ctx.mayManage,
    adminDisabled: lastAdmin || ctx.changing,
    adminTooltip: member.isAdmin ? 'Remove admin' : 'Make admin',
    removeDisabled: (!ctx.mayManage && !own) || lastAdmin || ctx.removing,
    removeTooltip: own ? 'Leave project' : 'Remove from project',
    removeQuestion: own ? 'Leave this project?' : `Remove ${member.name} from the project?`,
  };
}

export function membersDescription(manage: boolean, tenantName: string | undefined): string {
  if (!manage) return 'Project admins manage members and roles.';
  return `Add colleagues from ${tenantName ?? 'your organization'}, or invite them by email. Admins manage members and roles.`;
}

export function memberAddedToast(reply: { invited: boolean; email: string; name: string }): string {
  return reply.invited ? `Invited ${reply.email}` : `Added ${reply.name}`;
}
