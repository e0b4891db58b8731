import { useQuery } from '@tanstack/react-query';
import { addMember, removeMember, updateMember, useApi } from '@tarvix/client/api';
import { queries, useAction } from '@tarvix/client/cache';
import type { Role } from '@tarvix/client/model';
import { useState } from 'react';
import { toast } from 'sonner';
import { Dialog, DialogContent } from '../ui';
import { ask } from './confirm';
import { InviteForm } from './InviteForm';
import { invitePlaceholder } from './invite';
import { MemberRow } from './MemberRow';
import { adminCount, mayManage, memberAddedToast, membersDescription, suggestions } from './memberRules';
import { RoleToggles } from './RoleToggles';

export interface MembersDialogProps {
  projectId: string;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The user left the project: its frame has nothing left to show them. */
  onLeft: () => void;
}

export function MembersDialog({ projectId, open, onOpenChange, onLeft }: MembersDialogProps) {
  const { api } = useApi();
  const me = useQuery(queries.me(api));
  const project = useQuery(queries.project(api, projectId));
  const colleagues = useQuery({ ...queries.colleagues(api), enabled: open });
  const [inviteRoles, setInviteRoles] = useState<Role[]>(['dev']);

  const change = useAction((args: { userId: string; roles?: Role[]; isAdmin?: boolean }) =>
    updateMember(
      api,
      projectId,
      args.userId,
      args.roles ? { roles: args.roles } : { isAdmin: Boolean(args.isAdmin) },
    ),
  );
  // Leaving closes the frame before every query is refreshed: refreshed first,
  // the project would answer "not a member" and flash its refusal.
  const remove = useAction(async (userId: string) => {
    await removeMember(api, projectId, userId);
    if (userId === me.data?.id) onLeft();
  });
  const add = useAction(
    (body: { email: string; name?: string }) => addMember(api, projectId, { ...body, roles: inviteRoles }),
    { onSuccess: (reply) => toast(memberAddedToast(reply)) },
  );

  const members = project.data?.members ?? [];
  const manage = mayManage(me.data, members);
  const ctx = {
    meId: me.data?.id,
    mayManage: manage,
    adminCount: adminCount(members),
    changing: change.isPending,
    removing: remove.isPending,
  };
  const tenant = me.data?.tenant;

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent
        className="w-[min(92vw,44rem)]"
        title={`Members of ${project.data?.name ?? ''}`}
        description={membersDescription(manage, tenant?.name)}
      >
        <ul className="divide-y divide-zinc-200 dark:divide-zinc-800">
          {members.map((member) => (
            <MemberRow
              key={member.id}
              member={member}
              ctx={ctx}
              onRoles={(roles) => change.mutate({ userId: member.id, roles })}
              onAdmin={(isAdmin) => change.mutate({ userId: member.id, isAdmin })}
              onRemove={async (question) => {
                if (await ask(question)) remove.mutate(member.id);
              }}
            />
          ))}
        </ul>
        {manage && (
          <InviteForm
            placeholder={invitePlaceholder(tenant?.domain)}
            busy={add.isPending}
            suggestions={suggestions(colleagues.data ?? [], members)}
            onInvite={(body) => add.mutateAsync(body)}
            extra={
              <RoleToggles label="Roles of the new member" roles={inviteRoles} onChange={setInviteRoles} />
            }
          />
        )}
      </DialogContent>
    </Dialog>
  );
}
