import type { SessionStatus } from '@tarvix/client/model';

const WARM: readonly SessionStatus[] = ['live', 'compacted'];

/** A warm session whose time ran out reads as expired, whether or not anyone wrote that down yet. */
export function effectiveStatus(status: SessionStatus, expiresAt: string, now: Date): SessionStatus {
  return WARM.includes(status) && Date.parse(expiresAt) <= now.getTime() ? 'expired' : status;
}

export interface SessionState {
  status: SessionStatus;
  ttlMs: number;
  expiresAt: string;
}

/** Applies a change: a new time to live or a touch keeps a warm session warm from now on. */
export function applySessionChange(
  current: SessionState,
  change: { status?: SessionStatus; ttlMs?: number; touch?: boolean },
  now: Date,
): SessionState {
  const before = effectiveStatus(current.status, current.expiresAt, now);
  const status = change.status ?? before;
  const ttlMs = change.ttlMs ?? current.ttlMs;
  const revived = change.status !== undefined && !WARM.includes(before);
  const extend = WARM.includes(status) && (change.touch === true || change.ttlMs !== undefined || revived);
  return {
    status,
    ttlMs,
    expiresAt: extend ? new Date(now.getTime() + ttlMs).toISOString() : current.expiresAt,
  };
}
