import type { AgentModel } from '@tarvix/client/model';
import type { CloudClient } from '../cloud/client';
import type { HostContext } from '../context';
import { HttpError } from '../http/errors';

/** How long before expiry a session that asks for it is compacted. */
export const COMPACT_LEAD_MS = 2 * 60 * 1000;
const BUSY_RETRY_MS = 30_000;

const timers = new Map<string, NodeJS.Timeout>();

export interface SessionPlace {
  projectId: string;
  nodeId: string;
  layerId: string;
  sessionId: string;
}

/**
 * Keeps an eye on a live session with auto-compact on: shortly before it
 * expires, its context is condensed so the next run starts from the summary.
 * The user's token is held in memory only, for as long as the session lives.
 */
export function watchSession(
  ctx: HostContext,
  cloud: CloudClient,
  model: AgentModel,
  place: SessionPlace,
): void {
  void check(ctx, cloud, model, place).catch(() => {});
}

function schedule(
  ctx: HostContext,
  cloud: CloudClient,
  model: AgentModel,
  place: SessionPlace,
  delayMs: number,
): void {
  clearTimeout(timers.get(place.sessionId));
  const timer = setTimeout(
    () => {
      timers.delete(place.sessionId);
      void check(ctx, cloud, model, place).catch(() => {});
    },
    Math.max(0, delayMs),
  );
  timer.unref();
  timers.set(place.sessionId, timer);
}

async function check(
  ctx: HostContext,
  cloud: CloudClient,
  model: AgentModel,
  place: SessionPlace,
): Promise<void> {
  const session = (await cloud.sessions(place.nodeId, place.layerId)).find((s) => s.id === place.sessionId);
  if (session?.status !== 'live' || !session.autoCompact) {
    clearTimeout(timers.get(place.sessionId));
    timers.delete(place.sessionId);
    return;
  }
  const left = Date.parse(session.expiresAt) - Date.now();
  if (left > COMPACT_LEAD_MS) {
    schedule(ctx, cloud, model, place, left - COMPACT_LEAD_MS);
    return;
  }
  const { compactLayerSession } = await import('./sessions');
  try {
    await compactLayerSession(ctx, cloud, model, place.projectId, place.layerId);
  } catch (error) {
    if (error instanceof HttpError && error.code === 'run_in_progress') {
      schedule(ctx, cloud, model, place, BUSY_RETRY_MS);
    }
  }
}
