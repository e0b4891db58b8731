import { randomBytes } from 'node:crypto';
import { mkdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { z } from 'zod';

const RunRecord = z.object({
  id: z.string(),
  projectId: z.string(),
  layerId: z.string().nullable(),
  kind: z.string(),
  status: z.string(),
  startedAt: z.string(),
  endedAt: z.string().nullable(),
  error: z.string().nullable(),
  /** The cloud server the run is recorded on. */
  server: z.string().optional(),
  /** The run ended but the server has not heard of its end yet. */
  unrecorded: z.boolean().optional(),
});
export type RunRecord = z.infer<typeof RunRecord>;

const State = z.object({
  projects: z.record(z.string(), z.object({ repoPath: z.string() })).default({}),
  runs: z.record(z.string(), RunRecord).default({}),
});
type State = z.infer<typeof State>;

/** Keeps only the newest run records so the file stays small. */
const MAX_RUNS = 500;

/**
 * The host's own state on this computer: which checkout belongs to which
 * project, and the runs it started. One JSON file, replaced atomically.
 */
export class StateStore {
  private state: State;
  readonly file: string;

  constructor(home: string) {
    this.file = join(home, 'host', 'state.json');
    this.state = load(this.file);
  }

  repoPath(projectId: string): string | null {
    return Object.hasOwn(this.state.projects, projectId)
      ? (this.state.projects[projectId]?.repoPath ?? null)
      : null;
  }

  setRepoPath(projectId: string, repoPath: string): void {
    if (!isPlainKey(projectId)) throw new Error(`not a usable project id: ${projectId}`);
    this.state.projects[projectId] = { repoPath };
    this.save();
  }

  run(id: string): RunRecord | null {
    return Object.hasOwn(this.state.runs, id) ? (this.state.runs[id] ?? null) : null;
  }

  runs(): RunRecord[] {
    return Object.values(this.state.runs);
  }

  putRun(record: RunRecord): void {
    if (!isPlainKey(record.id)) throw new Error(`not a usable run id: ${record.id}`);
    this.state.runs[record.id] = record;
    const ids = Object.keys(this.state.runs);
    for (const id of ids.slice(0, Math.max(0, ids.length - MAX_RUNS))) delete this.state.runs[id];
    this.save();
  }

  private save(): void {
    mkdirSync(dirname(this.file), { recursive: true });
    const temp = `${this.file}.${randomBytes(6).toString('hex')}.tmp`;
    try {
      writeFileSync(temp, `${JSON.stringify(this.state, null, 2)}\n`, { mode: 0o600 });
      renameSync(temp, this.file);
    } catch (error) {
      rmSync(temp, { force: true });
      throw error;
    }
  }
}

/** Ids become keys of plain objects; these would reach the object's prototype instead. */
export function isPlainKey(id: string): boolean {
  return id !== '__proto__' && id !== 'constructor' && id !== 'prototype';
}

function load(file: string): State {
  let text: string;
  try {
    text = readFileSync(file, 'utf8');
  } catch {
    return State.parse({});
  }
  const parsed = State.safeParse(safeJson(text));
  if (parsed.success) return parsed.data;
  // An unreadable file is kept aside, not overwritten, so nothing is lost silently.
  renameSync(file, `${file}.unreadable-${Date.now()}`);
  process.stderr.write(`host: state file ${file} was unreadable and has been set aside\n`);
  return State.parse({});
}

function safeJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}
