import type { Session } from '@tarvix/client/model';
import { localTime } from './labels';

export type SessionDot = 'amber' | 'green' | 'grey';

export function isWarm(session: Pick<Session, 'status'> | null): boolean {
  return session?.status === 'live' || session?.status === 'compacted';
}

/** Whole minutes until expiry, never shown as 0 while the session is warm. */
export function minutesLeft(expiresAt: string, now: number): number {
  const ms = Math.max(0, Date.parse(expiresAt) - now);
  return Math.max(1, Math.floor((Number.isNaN(ms) ? 0 : ms) / 60_000));
}

export interface SessionLook {
  label: string;
  dot: SessionDot;
  explanation: string;
}

export function sessionLook(session: Pick<Session, 'status' | 'expiresAt'> | null, now: number): SessionLook {
  if (session && isWarm(session)) {
    const m = minutesLeft(session.expiresAt, now);
    return {
      label: `${session.status === 'compacted' ? 'Compacted' : 'Live'} · ${m}m`,
      dot: m <= 5 ? 'amber' : 'green',
      explanation: `Cache warm until ${localTime(session.expiresAt)}. Runs on this layer reuse it.`,
    };
  }
  if (session?.status === 'expired') {
    return {
      label: 'Session expired',
      dot: 'grey',
      explanation: 'The next run starts a fresh session from the stored pack.',
    };
  }
  return {
    label: 'No session',
    dot: 'grey',
    explanation: 'The next run starts a session. Opening one as layer owner applies pending answers.',
  };
}

export const KEEP_WARM_CHOICES = [
  { minutes: 30, ttlMs: 1_800_000 },
  { minutes: 60, ttlMs: 3_600_000 },
  { minutes: 120, ttlMs: 7_200_000 },
] as const;

/** The marked choice, or none when the session's time to live is another value. */
export function keepWarmValue(ttlMs: number): string {
  return KEEP_WARM_CHOICES.some((choice) => choice.ttlMs === ttlMs) ? String(ttlMs) : '';
}

export const APPLYING_IN_NEW_SESSION = 'Applying pending answers in your new session';
