import type { CloudClient } from '../cloud/client';
import type { HostContext } from '../context';

export const ORPHAN_ERROR = 'The local host stopped before the run ended';

const settling = new Set<string>();

/**
 * Runs this host started but no longer works on (it stopped mid-run) would
 * stay `running` on the server and keep their layer busy for good. With the
 * next token for the same server, they are recorded as failed.
 */
export async function settleOrphanRuns(ctx: HostContext, cloud: CloudClient): Promise<void> {
  for (const record of ctx.state.runs()) {
    if (record.status !== 'running' || record.server !== cloud.baseUrl) continue;
    if (ctx.runs.has(record.id) || settling.has(record.id)) continue;
    settling.add(record.id);
    try {
      await cloud.updateRun(record.id, { status: 'failed', error: ORPHAN_ERROR });
      ctx.state.putRun({
        ...record,
        status: 'failed',
        endedAt: new Date().toISOString(),
        error: ORPHAN_ERROR,
      });
    } catch {
      // another user's run, or the server is away: try again with a later call
    } finally {
      settling.delete(record.id);
    }
  }
}
