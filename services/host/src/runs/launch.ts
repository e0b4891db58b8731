import type { AgentModel, RunKind } from '@tarvix/client/model';
import type { CloudClient } from '../cloud/client';
import type { HostContext } from '../context';
import { selectHarness } from '../harness/select';
import type { AgentDocument, Harness, Job, Usage } from '../harness/types';
import { withWorkflow } from '../harness/workflows';
import { HttpError } from '../http/errors';
import { watchSession } from './autocompact';
import type { Emit } from './events';
import { sessionForRun, type WarmSession } from './session';

export interface RunHandle {
  id: string;
  cloud: CloudClient;
  emit: Emit;
  /** Runs one job through the harness, in the layer's session when there is one. */
  agent<I, O>(job: Job<I, O>, input: I, cwd: string | null): Promise<O>;
}

export interface RunSpec<P> {
  projectId: string;
  layerId: string | null;
  kind: RunKind;
  /** What may only run once at a time: the layer, or the project for an inspection. */
  busyKey: string;
  /** Checks and reads done before the run exists; a refusal here answers the request. */
  prepare(harness: Harness): Promise<P>;
  /** The node and layer whose session the run works in, if any. */
  sessionOf?(prepared: P): { nodeId: string; layerId: string } | null;
  work(run: RunHandle, prepared: P): Promise<void>;
}

function addUsage(total: Usage | null, usage: Usage): Usage {
  if (!total) return usage;
  const sum = (a?: number, b?: number) =>
    a === undefined && b === undefined ? undefined : (a ?? 0) + (b ?? 0);
  const merged: Usage = {
    input: total.input + usage.input,
    output: total.output + usage.output,
    cacheRead: total.cacheRead + usage.cacheRead,
    cacheWrite: total.cacheWrite + usage.cacheWrite,
  };
  const costUsd = sum(total.costUsd, usage.costUsd);
  const promptChars = sum(total.promptChars, usage.promptChars);
  const deltaChars = sum(total.deltaChars, usage.deltaChars);
  if (costUsd !== undefined) merged.costUsd = Math.round(costUsd * 1_000_000) / 1_000_000;
  if (promptChars !== undefined) merged.promptChars = promptChars;
  if (deltaChars !== undefined) merged.deltaChars = deltaChars;
  return merged;
}

/** What a run reads first: the summary of a compacted session, or the pack a new session starts from. */
async function sessionContext(
  cloud: CloudClient,
  session: WarmSession | null,
  layerId: string | null,
): Promise<AgentDocument[]> {
  if (session?.summary) return [{ name: 'session summary', text: session.summary }];
  if (session?.fresh && layerId) {
    const pack = await cloud.pack(layerId).catch(() => null);
    if (pack?.briefing) return [{ name: 'pack briefing', text: pack.briefing }];
  }
  return [];
}

function reason(error: unknown): string {
  if (error instanceof HttpError) return error.code;
  return error instanceof Error ? error.message : String(error);
}

/**
 * Starts a run: claims its layer, records it on the cloud server and answers
 * with its id at once; the work goes on in the background, streaming events,
 * and the run's end and usage are recorded on the server before `done`.
 */
export async function launchRun<P>(
  ctx: HostContext,
  cloud: CloudClient,
  model: AgentModel,
  spec: RunSpec<P>,
): Promise<string> {
  if (!ctx.runs.claim(spec.busyKey)) throw new HttpError(409, 'run_in_progress');
  let id: string;
  let prepared: P;
  let harness: Harness;
  let session: WarmSession | null = null;
  let where: { nodeId: string; layerId: string } | null = null;
  try {
    harness = await selectHarness();
    prepared = await spec.prepare(harness);
    where = spec.sessionOf?.(prepared) ?? null;
    if (where) session = await sessionForRun(cloud, where.nodeId, where.layerId, harness.name);
    ({ id } = await cloud.startRun({
      projectId: spec.projectId,
      kind: spec.kind,
      layerId: spec.layerId,
      sessionId: session?.id ?? null,
      harness: harness.name,
    }));
  } catch (error) {
    ctx.runs.release(spec.busyKey);
    throw error;
  }
  const startedAt = new Date().toISOString();
  const record = {
    id,
    projectId: spec.projectId,
    layerId: spec.layerId,
    kind: spec.kind,
    startedAt,
    server: cloud.baseUrl,
  };
  ctx.runs.open(id);
  ctx.state.putRun({ ...record, status: 'running', endedAt: null, error: null });

  let usage: Usage | null = null;
  let seen: Record<string, string> = session ? { ...session.seen } : {};
  const context = await sessionContext(cloud, session, spec.layerId);
  // The agent program continues its own conversation only when this session's earlier runs were its own.
  let resume = Boolean(
    session &&
      !session.fresh &&
      session.summary === null &&
      session.harness === harness.name &&
      Object.keys(seen).length > 0,
  );
  const emit: Emit = (event) => ctx.runs.push(id, event);
  const handle: RunHandle = {
    id,
    cloud,
    emit,
    async agent(job, input, cwd) {
      const agentSession = session?.harnessSessionId
        ? { harnessSessionId: session.harnessSessionId, resume }
        : null;
      const result = await harness.run(
        {
          job: await withWorkflow(job, ctx.env.workflowsDir),
          input,
          model,
          cwd,
          seen,
          context: resume ? [] : context,
          session: agentSession,
        },
        emit,
      );
      resume = agentSession !== null;
      usage = addUsage(usage, result.usage);
      seen = { ...seen, ...result.seen };
      return result.output;
    },
  };

  void (async () => {
    let status: 'succeeded' | 'failed' = 'succeeded';
    let error: string | null = null;
    try {
      await spec.work(handle, prepared);
    } catch (failure) {
      status = 'failed';
      error = reason(failure).slice(0, 4000);
    }
    try {
      if (session) await cloud.changeSession(session.id, { seenHashes: seen, touch: true });
    } catch {
      // the session may have been closed meanwhile; the run's outcome stands
    }
    let recorded = true;
    try {
      await cloud.updateRun(id, { status, usage, error, sessionId: session?.id ?? null });
    } catch (failure) {
      // Left running on the server, the layer would look busy for good; the end is sent again later.
      recorded = false;
      process.stderr.write(`host: could not record the end of run ${id}: ${reason(failure)}\n`);
    }
    ctx.state.putRun({
      ...record,
      status,
      endedAt: new Date().toISOString(),
      error,
      ...(recorded ? {} : { unrecorded: true }),
    });
    ctx.runs.release(spec.busyKey);
    ctx.runs.push(id, { type: 'done', status, ...(error ? { error } : {}) });
    if (session && where)
      watchSession(ctx, cloud, model, { projectId: spec.projectId, ...where, sessionId: session.id });
  })();
  return id;
}
