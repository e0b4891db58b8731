import type { Member } from '@tarvix/client/model';
import { Select } from '../ui';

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
    <Select
      aria-label="Owner"
      // The empty value keeps the choice controlled while there is no owner.
      value={ownerId ?? ''}
      onValueChange={onChoose}
      placeholder="No owner"
      options={members.map((m) => ({ value: m.id, label: memberLabel(m) }))}
      className="h-8 max-w-60"
    />
  );
}
