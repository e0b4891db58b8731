import { useQuery } from '@tanstack/react-query';
import { inviteUser, updateUser, useApi } from '@tarvix/client/api';
import { queries, useAction } from '@tarvix/client/cache';
import type { User } from '@tarvix/client/model';
import { MoreHorizontal } from 'lucide-react';
import { toast } from 'sonner';
import { Badge, Dialog, DialogContent, Menu, MenuContent, MenuItem, MenuTrigger } from '../ui';
import { ask } from './confirm';
import { InviteForm } from './InviteForm';
import { userBadges, userMenu } from './userRules';

export function UsersDialog({
  open,
  onOpenChange,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}) {
  const { api } = useApi();
  const me = useQuery(queries.me(api));
  const users = useQuery({ ...queries.users(api), enabled: open });
  const invite = useAction((body: { email: string; name?: string }) => inviteUser(api, body), {
    onSuccess: (reply) => toast(`Invited ${reply.email}`),
  });
  const change = useAction((args: { id: string; isAdmin?: boolean; disabled?: boolean }) =>
    updateUser(
      api,
      args.id,
      args.isAdmin === undefined ? { disabled: args.disabled } : { isAdmin: args.isAdmin },
    ),
  );
  const tenant = me.data?.tenant;

  const choose = async (user: User, item: ReturnType<typeof userMenu>[number]) => {
    switch (item.id) {
      case 'resend':
        invite.mutate({ email: user.email });
        break;
      case 'admin':
        change.mutate({ id: user.id, isAdmin: !user.isAdmin });
        break;
      case 'deactivate':
        if (await ask(item.question)) change.mutate({ id: user.id, disabled: true });
        break;
      case 'reactivate':
        change.mutate({ id: user.id, disabled: false });
        break;
    }
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent
        className="w-[min(92vw,40rem)]"
        title={`Users of ${tenant?.name ?? ''}`}
        description={`Everyone with a Tarvix account at ${tenant?.domain ?? ''}. Invite people here, or add them to a project directly.`}
      >
        <ul className="divide-y divide-zinc-200 dark:divide-zinc-800">
          {(users.data ?? []).map((user) => {
            const items = userMenu(user, me.data?.id);
            return (
              <li
                key={user.id}
                className={`flex items-center gap-3 py-2 ${user.disabled ? 'opacity-50' : ''}`}
              >
                <div className="min-w-0 flex-1">
                  <div className="flex flex-wrap items-center gap-1 font-medium text-sm">
                    <span className="truncate">{user.name}</span>
                    {userBadges(user, me.data?.id).map((badge) => (
                      <Badge key={badge.label} variant={badge.danger ? 'danger' : 'secondary'}>
                        {badge.label}
                      </Badge>
                    ))}
                  </div>
                  <div className="truncate text-xs text-zinc-500 dark:text-zinc-400">{user.email}</div>
                </div>
                {items.length > 0 && (
                  <Menu>
                    <MenuTrigger
                      aria-label={`Actions for ${user.name}`}
                      className="rounded p-1 text-zinc-500 hover:bg-zinc-100 focus-visible:outline-2 focus-visible:outline-sky-500 dark:hover:bg-zinc-800"
                    >
                      <MoreHorizontal aria-hidden className="size-4" />
                    </MenuTrigger>
                    <MenuContent align="end">
                      {items.map((item) => (
                        <MenuItem
                          key={item.id}
                          onSelect={() => void choose(user, item)}
                          className={'danger' in item ? 'text-red-600 dark:text-red-400' : undefined}
                        >
                          {item.label}
                        </MenuItem>
                      ))}
                    </MenuContent>
                  </Menu>
                )}
              </li>
            );
          })}
        </ul>
        <InviteForm
          placeholder="name@example.com"
          busy={invite.isPending}
          onInvite={(body) => invite.mutateAsync(body)}
        />
      </DialogContent>
    </Dialog>
  );
}
