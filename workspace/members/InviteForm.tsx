import { type ReactNode, useId, useState } from 'react';
import { Button, Input } from '../ui';
import { canSendInvite, invitePayload, isKnownAddress, type Suggestion } from './invite';

export interface InviteFormProps {
  onInvite: (invite: { email: string; name?: string }) => Promise<unknown>;
  busy: boolean;
  suggestions?: readonly Suggestion[];
  placeholder: string;
  extra?: ReactNode;
}

// A failed invite keeps what was typed; only success empties the fields.
export function InviteForm({ onInvite, busy, suggestions = [], placeholder, extra }: InviteFormProps) {
  const [address, setAddress] = useState('');
  const [name, setName] = useState('');
  const [sending, setSending] = useState(false);
  const listId = useId();
  const known = isKnownAddress(address, suggestions);
  const enabled = canSendInvite(address, busy || sending);

  const send = async () => {
    if (!enabled) return;
    setSending(true);
    try {
      await onInvite(invitePayload(address, name, suggestions));
      setAddress('');
      setName('');
    } catch {
      // The action runner has shown the refusal; the fields stay for a retry.
    } finally {
      setSending(false);
    }
  };

  return (
    <form
      className="flex flex-col gap-2 border-zinc-200 border-t pt-3 dark:border-zinc-800"
      onSubmit={(event) => {
        event.preventDefault();
        void send();
      }}
    >
      <Input
        type="email"
        aria-label="Email address"
        placeholder={placeholder}
        list={suggestions.length > 0 ? listId : undefined}
        value={address}
        onChange={(event) => setAddress(event.target.value)}
      />
      {suggestions.length > 0 && (
        <datalist id={listId}>
          {suggestions.map((suggestion) => (
            <option key={suggestion.email} value={suggestion.email} label={suggestion.name} />
          ))}
        </datalist>
      )}
      {!known && (
        <Input
          aria-label="Name"
          placeholder="Name (optional)"
          value={name}
          onChange={(event) => setName(event.target.value)}
        />
      )}
      <div className="flex items-center justify-between gap-2">
        <div>{extra}</div>
        <Button type="submit" disabled={!enabled}>
          Send invite
        </Button>
      </div>
    </form>
  );
}
