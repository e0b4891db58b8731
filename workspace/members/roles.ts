import { ROLE_LABELS, ROLES, type Role } from '@tarvix/client/model';

export type RoleName = Role;
export { ROLES };
export const roleLabel = ROLE_LABELS;

// Added roles go to the end so the list keeps the order of clicks.
export function toggleRole(roles: readonly RoleName[], role: RoleName): RoleName[] {
  return roles.includes(role) ? roles.filter((r) => r !== role) : [...roles, role];
}

// The last pressed role can't be released: a member always keeps one role.
export function roleToggleDisabled(
  roles: readonly RoleName[],
  role: RoleName,
  rowDisabled: boolean,
): boolean {
  return rowDisabled || (roles.length === 1 && roles[0] === role);
}
