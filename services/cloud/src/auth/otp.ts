// Rules of the e-mailed sign-in codes, apart from storage so they are tested directly.

export const OTP_TTL_MS = 10 * 60_000;
export const OTP_MAX_ATTEMPTS = 5;
/** At most this many codes per address within the window; more is "too fast". */
export const OTP_SENDS_PER_WINDOW = 3;
export const OTP_SEND_WINDOW_MS = 60_000;
export const SESSION_TTL_MS = 30 * 24 * 60 * 60_000;

export interface StoredCode {
  codeHash: string;
  expiresAt: string;
  attempts: number;
}

export type VerifyOutcome = 'ok' | 'invalid_otp' | 'otp_expired' | 'too_many_attempts';

/** Decides a code check; `countsAsAttempt` says whether the failed try uses up an attempt. */
export function checkCode(
  stored: StoredCode | undefined,
  givenHash: string,
  now: Date,
): { outcome: VerifyOutcome; countsAsAttempt: boolean } {
  if (!stored) return { outcome: 'invalid_otp', countsAsAttempt: false };
  if (stored.attempts >= OTP_MAX_ATTEMPTS) return { outcome: 'too_many_attempts', countsAsAttempt: false };
  if (Date.parse(stored.expiresAt) <= now.getTime())
    return { outcome: 'otp_expired', countsAsAttempt: false };
  if (stored.codeHash === givenHash) return { outcome: 'ok', countsAsAttempt: false };
  const last = stored.attempts + 1 >= OTP_MAX_ATTEMPTS;
  return { outcome: last ? 'too_many_attempts' : 'invalid_otp', countsAsAttempt: true };
}

export function sendingTooFast(recentSends: number): boolean {
  return recentSends >= OTP_SENDS_PER_WINDOW;
}

export function emailDomain(email: string): string {
  return email.slice(email.lastIndexOf('@') + 1);
}
