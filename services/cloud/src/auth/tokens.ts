import { createHash, randomBytes, randomInt } from 'node:crypto';

export const ACCESS_TOKEN_PREFIX = 'tvx_';

/** Tokens are kept only as this digest, so a copy of the data folder signs nobody in. */
export function hashSecret(secret: string): string {
  return createHash('sha256').update(secret).digest('hex');
}

export function newAccessToken(): string {
  return ACCESS_TOKEN_PREFIX + randomBytes(32).toString('base64url');
}

/** Hex never holds "_", so a session token can never look like an access token. */
export function newSessionToken(): string {
  return randomBytes(32).toString('hex');
}

export function newOtpCode(): string {
  return String(randomInt(0, 1_000_000)).padStart(6, '0');
}

export function bearerToken(header: string | undefined): string | null {
  if (!header) return null;
  const match = /^Bearer\s+(\S+)\s*$/i.exec(header);
  return match?.[1] ?? null;
}
