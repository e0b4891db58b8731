import type { Member } from '@tarvix/client/model';
import { ChevronDown } from 'lucide-react';
import { Select } from 'radix-ui';

export function memberLabel(member: Pick<Member, 'name' | 'roles'>): string {
  return `${member.name} (${member.roles.join(', ')})`;
}

interface Props {
  ownerId: string | null;
  members: readonly Member[];
  onChoose(memberId: string): void;
}

/** Shows the stored owner; a chosen one appears when the layer refreshes. */
export function OwnerSelect({ ownerId, members, onChoose }: Props) {
  return (
    <Select.Root value={ownerId ?? ''} onValueChange={onChoose}>
      <Select.Trigger
        aria-label="Owner"
        className="inline-flex h-8 max-w-56 items-center gap-1 rounded-md border border-zinc-300 px-2 text-sm dark:border-zinc-600"
      >
        <span className="truncate">
          <Select.Value placeholder="No owner" />
        </span>
        <Select.Icon>
          <ChevronDown className="size-4 opacity-60" />
        </Select.Icon>
      </Select.Trigger>
      <Select.Portal>
        <Select.Content
          position="popper"
          sideOffset={4}
          className="z-50 max-h-72 overflow-auto rounded-md border border-zinc-200 bg-white p-1 text-sm shadow-md dark:border-zinc-700 dark:bg-zinc-900"
        >
          <Select.Viewport>
            {members.map((m) => (
              <Select.Item
                key={m.id}
                value={m.id}
                className="cursor-default rounded px-2 py-1 outline-none data-[highlighted]:bg-zinc-100 dark:data-[highlighted]:bg-zinc-800"
              >
                <Select.ItemText>{memberLabel(m)}</Select.ItemText>
              </Select.Item>
            ))}
          </Select.Viewport>
        </Select.Content>
      </Select.Portal>
    </Select.Root>
  );
}
