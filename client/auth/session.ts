import type { Credentials } from '../api/clients';

/** Access tokens, handed out by organisation admins, carry this prefix; they are never signed out. */
export const ACCESS_TOKEN_PREFIX = 'tvx_';

export function isAccessToken(token: string): boolean {
  return token.startsWith(ACCESS_TOKEN_PREFIX);
}

/** A stored session counts only for the server this UI is configured for. */
export function readStoredSession(text: string | null, serverUrl: string): Credentials | null {
  if (text === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null) return null;
  const { serverUrl: stored, token } = value as Record<string, unknown>;
  if (stored !== serverUrl || typeof token !== 'string' || token === '') return null;
  return { serverUrl, token };
}
