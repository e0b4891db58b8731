import { randomUUID } from 'node:crypto';
import { z } from 'zod';
import type { CloudClient } from '../cloud/client';

export interface WarmSession {
  id: string;
  seen: Record<string, string>;
  harness: string | null;
  harnessSessionId: string | null;
  /** The condensed context of a compacted session. */
  summary: string | null;
  /** Opened for this run: it starts from the layer's pack, not from earlier runs. */
  fresh: boolean;
}

const SessionExtras = z.object({
  seenHashes: z.record(z.string(), z.string()).catch({}),
  harness: z.string().nullable().catch(null),
  harnessSessionId: z.string().nullable().catch(null),
  summary: z.string().nullable().catch(null),
});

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
  const extras = SessionExtras.parse(warm);
  return {
    id: warm.id,
    seen: warm.status === 'compacted' ? {} : extras.seenHashes,
    harness: extras.harness,
    harnessSessionId: extras.harnessSessionId,
    summary: warm.status === 'compacted' ? extras.summary : null,
    fresh: false,
  };
}

export async function openSession(
  cloud: CloudClient,
  layerId: string,
  harness: string,
): Promise<WarmSession> {
  const harnessSessionId = randomUUID();
  const { id } = await cloud.startSession({ layerId, harness, harnessSessionId });
  return { id, seen: {}, harness, harnessSessionId, summary: null, fresh: true };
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
