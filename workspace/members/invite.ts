export interface Suggestion {
  email: string;
  name: string;
}

export function isKnownAddress(address: string, list: readonly Suggestion[]): boolean {
  const typed = address.trim().toLowerCase();
  return list.some((suggestion) => suggestion.email.toLowerCase() === typed);
}

export function canSendInvite(address: string, busy: boolean): boolean {
  return address.includes('@') && !busy;
}

// A hidden name field sends no name: the colleague already has one.
export function invitePayload(address: string, name: string, list: readonly Suggestion[]) {
  const trimmed = name.trim();
  const email = address.trim();
  return trimmed === '' || isKnownAddress(address, list) ? { email } : { email, name: trimmed };
}

export function invitePlaceholder(domain: string | undefined): string {
  return `Colleague or name@${domain ?? 'example.com'}`;
}
