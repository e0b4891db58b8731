import { randomUUID } from 'node:crypto';
import { z } from 'zod';
import type { CloudClient } from '../cloud/client';

export interface WarmSession {
  id: string;
  seen: Record<string, string>;
}

const SeenHashes = z.record(z.string(), z.string());

/** The layer's live or compacted session that has not run out, if any. */
export async function currentSession(
  cloud: CloudClient,
  nodeId: string,
  layerId: string,
): Promise<WarmSession | null> {
  const sessions = await cloud.sessions(nodeId, layerId);
  const now = Date.now();
  const warm = sessions.find(
    (session) =>
      (session.status === 'live' || session.status === 'compacted') &&
      (Number.isNaN(Date.parse(session.expiresAt)) || Date.parse(session.expiresAt) > now),
  );
  if (!warm) return null;
  const seen = SeenHashes.safeParse((warm as Record<string, unknown>).seenHashes);
  return { id: warm.id, seen: seen.success ? seen.data : {} };
}

export async function openSession(
  cloud: CloudClient,
  layerId: string,
  harness: string,
): Promise<WarmSession> {
  const { id } = await cloud.startSession({ layerId, harness, harnessSessionId: randomUUID() });
  return { id, seen: {} };
}

/** The warm session runs on this layer reuse, started when there is none. */
export async function sessionForRun(
  cloud: CloudClient,
  nodeId: string,
  layerId: string,
  harness: string,
): Promise<WarmSession> {
  return (await currentSession(cloud, nodeId, layerId)) ?? (await openSession(cloud, layerId, harness));
}
