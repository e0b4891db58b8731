export interface UserLike {
  id: string;
  name: string;
  isAdmin: boolean;
  invited: boolean;
  disabled: boolean;
}

export type Badge = { label: string; danger?: boolean };

export function userBadges(user: UserLike, meId: string | undefined): Badge[] {
  const badges: Badge[] = [];
  if (user.id === meId) badges.push({ label: 'you' });
  if (user.isAdmin) badges.push({ label: 'admin' });
  if (user.invited && !user.disabled) badges.push({ label: 'invited' });
  if (user.disabled) badges.push({ label: 'deactivated', danger: true });
  return badges;
}

export type UserMenuItem =
  | { id: 'resend'; label: 'Resend invite' }
  | { id: 'admin'; label: 'Make admin' | 'Remove admin' }
  | { id: 'deactivate'; label: 'Deactivate'; danger: true; question: string }
  | { id: 'reactivate'; label: 'Reactivate' };

// No menu on one's own row: the server refuses self-changes anyway.
export function userMenu(user: UserLike, meId: string | undefined): UserMenuItem[] {
  if (user.id === meId) return [];
  const items: UserMenuItem[] = [];
  if (user.invited && !user.disabled) items.push({ id: 'resend', label: 'Resend invite' });
  items.push({ id: 'admin', label: user.isAdmin ? 'Remove admin' : 'Make admin' });
  items.push(
    user.disabled
      ? { id: 'reactivate', label: 'Reactivate' }
      : {
          id: 'deactivate',
          label: 'Deactivate',
          danger: true,
          question: `Deactivate ${user.name}? They are signed out everywhere.`,
        },
  );
  return items;
}
