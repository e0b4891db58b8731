import type { Role } from '@tarvix/client/model';
import { Plus } from 'lucide-react';
import { useState } from 'react';
import { Button, Input, Select, Textarea } from '../ui';
import { type Choice, isBlank, roleChoices } from './rules';

export interface NewCardInput {
  title: string;
  body: string;
  role: Role | null;
  targetId: string;
}

interface Props {
  /** This layer: the target at start. */
  layerId: string;
  /** Empty when no layer lies above this one. */
  targets: readonly Choice[];
  pending: boolean;
  /** Resolves true once the card was added; false keeps what was typed. */
  onAdd(input: NewCardInput): Promise<boolean>;
}

export function NewCardForm({ layerId, targets, pending, onAdd }: Props) {
  const [open, setOpen] = useState(false);
  const [title, setTitle] = useState('');
  const [body, setBody] = useState('');
  const [role, setRole] = useState<Role | null>(null);
  const [targetId, setTargetId] = useState(layerId);

  if (!open) {
    return (
      <Button variant="outline" size="sm" className="self-start" onClick={() => setOpen(true)}>
        <Plus aria-hidden className="size-3.5" />
        Add card
      </Button>
    );
  }

  const add = async () => {
    if (isBlank(title) || pending) return;
    if (!(await onAdd({ title, body, role, targetId }))) return;
    setTitle('');
    setBody('');
    setOpen(false);
  };

  return (
    <form
      aria-label="New card"
      className="flex flex-col gap-2 rounded-md border border-zinc-200 p-2 dark:border-zinc-800"
      onSubmit={(event) => {
        event.preventDefault();
        void add();
      }}
    >
      <Input
        aria-label="Question"
        placeholder="Question"
        value={title}
        onChange={(e) => setTitle(e.target.value)}
        autoFocus
      />
      <Textarea
        aria-label="Context"
        placeholder="Context"
        rows={3}
        className="min-h-0"
        value={body}
        onChange={(e) => setBody(e.target.value)}
      />
      <div className="flex flex-wrap gap-2">
        <Select<Role>
          aria-label="Role"
          // The empty value keeps the choice controlled while no role is chosen.
          value={role ?? ('' as Role)}
          onValueChange={setRole}
          placeholder="Any role"
          options={roleChoices}
          className="h-8"
        />
        {targets.length > 0 && (
          <Select
            aria-label="Target layer"
            value={targetId}
            onValueChange={setTargetId}
            options={targets}
            className="h-8"
          />
        )}
      </div>
      <div className="flex justify-end gap-2">
        <Button variant="ghost" size="sm" onClick={() => setOpen(false)}>
          Cancel
        </Button>
        <Button type="submit" size="sm" disabled={isBlank(title) || pending}>
          Add
        </Button>
      </div>
    </form>
  );
}
