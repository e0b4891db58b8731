import { RUN_KIND_LABELS, type RunKind, type Usage } from '@tarvix/client/model';
import { shortCount } from '../frame/navigation';

/** A kind this UI does not know is shown by its code. */
export function runKindLabel(kind: string): string {
  return Object.hasOwn(RUN_KIND_LABELS, kind) ? RUN_KIND_LABELS[kind as RunKind] : kind;
}

/** The date and time a user reads, in local time; an unreadable stamp as it came. */
export function localDateTime(stamp: string): string {
  const at = new Date(stamp);
  return Number.isNaN(at.getTime()) ? stamp : at.toLocaleString();
}

export function localTime(stamp: string): string {
  const at = new Date(stamp);
  return Number.isNaN(at.getTime()) ? stamp : at.toLocaleTimeString();
}

/** Milliseconds from start to end, or null while running (or when unreadable). */
export function durationMs(startedAt: string, endedAt: string | null): number | null {
  if (endedAt === null) return null;
  const ms = Date.parse(endedAt) - Date.parse(startedAt);
  return Number.isNaN(ms) ? null : ms;
}

export interface RunLineInput {
  actorName: string | null;
  startedAt: string;
  endedAt: string | null;
}

/** The muted part of a run's first line: who, when, and for an ended run how long. */
export function runMeta({ actorName, startedAt, endedAt }: RunLineInput): string {
  const ms = durationMs(startedAt, endedAt);
  // Only a duration of exactly 0 is left out; a short run still shows its 0s.
  const took = ms ? ` · ${Math.round(ms / 1000)}s` : '';
  return `${actorName ?? ''} · ${localDateTime(startedAt)}${took}`;
}

export function hitRatio(usage: Pick<Usage, 'input' | 'cacheRead' | 'cacheWrite'>): number {
  const total = usage.input + usage.cacheRead + usage.cacheWrite;
  return total === 0 ? 0 : usage.cacheRead / total;
}

export interface UsageCells {
  tokens: string;
  cache: string;
  hit: string;
  /** Drawn green. */
  goodHit: boolean;
  prompt: string;
}

export function usageCells(usage: Usage): UsageCells {
  const ratio = hitRatio(usage);
  const cost = usage.costUsd === undefined ? '' : `$${usage.costUsd.toFixed(3)} · `;
  const size = usage.deltaChars
    ? `Δ ${shortCount(usage.deltaChars)} ch`
    : `${shortCount(usage.promptChars ?? 0)} ch`;
  return {
    tokens: `${shortCount(usage.input)} in · ${shortCount(usage.output)} out`,
    cache: `cache ${shortCount(usage.cacheRead)} / ${shortCount(usage.cacheWrite)}`,
    hit: `${Math.round(ratio * 100)}% hit`,
    goodHit: ratio > 0.7,
    prompt: `${cost}${size}`,
  };
}
