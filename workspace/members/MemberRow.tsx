import type { Member } from '@tarvix/client/model';
import { LogOut, Shield, UserMinus } from 'lucide-react';
import { Badge, Tooltip } from '../ui';
import { type RowContext, rowControls } from './memberRules';
import { RoleToggles } from './RoleToggles';
import type { RoleName } from './roles';

export interface MemberRowProps {
  member: Member;
  ctx: RowContext;
  onRoles: (roles: RoleName[]) => void;
  onAdmin: (isAdmin: boolean) => void;
  onRemove: (question: string) => void;
}

export function MemberRow({ member, ctx, onRoles, onAdmin, onRemove }: MemberRowProps) {
  const controls = rowControls(member, ctx);
  const own = member.id === ctx.meId;
  const RemoveIcon = own ? LogOut : UserMinus;
  return (
    <li className="flex items-center gap-3 py-2">
      <div className="min-w-0 flex-1">
        <div className="flex flex-wrap items-center gap-1 font-medium text-sm">
          <span className="truncate">{member.name}</span>
          {own && <Badge variant="secondary">you</Badge>}
          {member.isAdmin && <Badge variant="secondary">admin</Badge>}
          {member.invited && <Badge variant="secondary">invited</Badge>}
        </div>
        <div className="truncate text-xs text-zinc-500 dark:text-zinc-400">{member.email}</div>
      </div>
      <RoleToggles
        label={`Roles of ${member.name}`}
        roles={member.roles}
        disabled={controls.rolesDisabled}
        onChange={onRoles}
      />
      {controls.showAdmin && (
        <Tooltip content={controls.adminTooltip}>
          <button
            type="button"
            aria-label={controls.adminTooltip}
            aria-pressed={member.isAdmin}
            disabled={controls.adminDisabled}
            onClick={() => onAdmin(!member.isAdmin)}
            className={`rounded p-1 focus-visible:outline-2 focus-visible:outline-sky-500 disabled:opacity-40 ${
              member.isAdmin
                ? 'bg-sky-100 text-sky-700 dark:bg-sky-900/50 dark:text-sky-300'
                : 'text-zinc-500 hover:bg-zinc-100 dark:hover:bg-zinc-800'
            }`}
          >
            <Shield aria-hidden className="size-4" />
          </button>
        </Tooltip>
      )}
      <Tooltip content={controls.removeTooltip}>
        <button
          type="button"
          aria-label={controls.removeTooltip}
          disabled={controls.removeDisabled}
          onClick={() => onRemove(controls.removeQuestion)}
          className="rounded p-1 text-zinc-500 hover:bg-zinc-100 focus-visible:outline-2 focus-visible:outline-sky-500 disabled:opacity-40 dark:hover:bg-zinc-800"
        >
          <RemoveIcon aria-hidden className="size-4" />
        </button>
      </Tooltip>
    </li>
  );
}
