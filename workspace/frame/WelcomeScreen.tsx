import { updateMe, useApi } from '@tarvix/client/api';
import { useAction } from '@tarvix/client/cache';
import type { Me } from '@tarvix/client/model';
import { useId, useState } from 'react';
import { Button, Input, Label } from '../ui';
import { CentredCard } from './CentredCard';

export function WelcomeScreen({ me }: { me: Me }) {
  const { api } = useApi();
  const [name, setName] = useState('');
  const save = useAction((value: string) => updateMe(api, value));
  const id = useId();
  const trimmed = name.trim();
  const enabled = trimmed !== '' && !save.isPending;
  return (
    <CentredCard>
      <form
        className="flex flex-col gap-4"
        onSubmit={(event) => {
          event.preventDefault();
          if (enabled) save.mutate(trimmed);
        }}
      >
        <h1 className="font-semibold text-xl">Welcome to Tarvix</h1>
        <p className="text-sm text-zinc-600 dark:text-zinc-400">
          You joined <strong className="text-zinc-900 dark:text-zinc-100">{me.tenant.name}</strong>
          {me.isAdmin ? ' as its first member and admin' : ''}. What should your colleagues call you?
        </p>
        <div className="flex flex-col gap-1">
          <Label htmlFor={id}>Name</Label>
          <Input id={id} autoFocus value={name} onChange={(event) => setName(event.target.value)} />
        </div>
        <Button type="submit" disabled={!enabled}>
          Continue
        </Button>
      </form>
    </CentredCard>
  );
}
