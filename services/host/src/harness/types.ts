import type { AgentModel } from '@tarvix/client/model';
import type { z } from 'zod';
import type { Emit } from '../runs/events';

export interface AgentDocument {
  /** How the agent refers to it, e.g. "business.md" or "src/app.ts". */
  name: string;
  text: string;
}

export interface Usage {
  input: number;
  output: number;
  cacheRead: number;
  cacheWrite: number;
  costUsd?: number;
  promptChars?: number;
  deltaChars?: number;
}

/**
 * One piece of agent work. The same job runs through any harness: a model
 * reads `instructions` and `documents` and answers JSON matching `schema`;
 * the offline harness computes the answer with `offline` instead.
 */
export interface Job<I, O> {
  name: string;
  schema: z.ZodType<O>;
  instructions: string;
  documents(input: I): AgentDocument[];
  offline(input: I): { output: O; narration: string[] };
}

export interface AgentTask<I, O> {
  job: Job<I, O>;
  input: I;
  model: AgentModel;
  /** The checkout the agent may read, when the work needs one. */
  cwd: string | null;
  /** Hashes of the documents the warm session has already read. */
  seen: Record<string, string>;
  /** Read before the job's own documents: a compacted session's summary, or the pack a fresh session starts from. */
  context: AgentDocument[];
  /** The agent program's own session to start or continue, when the run belongs to a layer session. */
  session: { harnessSessionId: string; resume: boolean } | null;
}

export interface AgentResult<O> {
  output: O;
  usage: Usage;
  /** Hashes of every document read, for the session's next run. */
  seen: Record<string, string>;
}

export interface Harness {
  name: 'offline' | 'claude';
  run<I, O>(task: AgentTask<I, O>, emit: Emit): Promise<AgentResult<O>>;
}
