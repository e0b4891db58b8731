import { RunStatus } from '@tarvix/client/model';
import type { CloudClient } from '../cloud/client';
import type { HostContext } from '../context';
import type { RunRecord } from '../state/store';

export const ORPHAN_ERROR = 'The local host stopped before the run ended';

const settling = new Set<string>();

/** The end the server still has to hear of, or null when it knows everything. */
function pendingEnd(ctx: HostContext, record: RunRecord): { status: RunStatus; error: string | null } | null {
  if (record.status === 'running') {
    return ctx.runs.has(record.id) ? null : { status: 'failed', error: ORPHAN_ERROR };
  }
  const status = RunStatus.safeParse(record.status);
  return record.unrecorded && status.success ? { status: status.data, error: record.error } : null;
}

/**
 * Runs whose end never reached the server (this host stopped mid-run, or the
 * server was away when the run ended) would stay `running` there and keep
 * their layer busy for good. With the next token for the same server, their
 * end is recorded: the real one when known, else as failed.
 */
export async function settleOrphanRuns(ctx: HostContext, cloud: CloudClient): Promise<void> {
  for (const record of ctx.state.runs()) {
    if (record.server !== cloud.baseUrl || settling.has(record.id)) continue;
    const end = pendingEnd(ctx, record);
    if (!end) continue;
    settling.add(record.id);
    try {
      await cloud.updateRun(record.id, end);
      const { unrecorded: _sent, ...rest } = record;
      ctx.state.putRun({ ...rest, ...end, endedAt: record.endedAt ?? new Date().toISOString() });
    } catch {
      // another user's run, or the server is away: try again with a later call
    } finally {
      settling.delete(record.id);
    }
  }
}
