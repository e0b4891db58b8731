import type { RunEvent } from './events';

type Listener = (event: RunEvent) => void;

interface LiveRun {
  events: RunEvent[];
  listeners: Set<Listener>;
  done: boolean;
  finishedAt: number | null;
}

/** Finished runs keep their events this long, so a late reader still sees the whole run. */
const KEEP_FINISHED_MS = 60 * 60 * 1000;

/**
 * The runs this host is working on: their events so far, their readers, and
 * which layers are busy. A layer is claimed synchronously, before any await,
 * so two requests racing for it cannot both win.
 */
export class RunRegistry {
  private readonly runs = new Map<string, LiveRun>();
  private readonly busy = new Set<string>();

  claim(key: string): boolean {
    if (this.busy.has(key)) return false;
    this.busy.add(key);
    return true;
  }

  release(key: string): void {
    this.busy.delete(key);
  }

  isBusy(key: string): boolean {
    return this.busy.has(key);
  }

  open(runId: string): void {
    this.prune();
    this.runs.set(runId, { events: [], listeners: new Set(), done: false, finishedAt: null });
  }

  has(runId: string): boolean {
    return this.runs.has(runId);
  }

  push(runId: string, event: RunEvent): void {
    const run = this.runs.get(runId);
    if (!run || run.done) return;
    run.events.push(event);
    if (event.type === 'done') {
      run.done = true;
      run.finishedAt = Date.now();
    }
    for (const listener of run.listeners) listener(event);
    if (run.done) run.listeners.clear();
  }

  /** Replays what happened so far, then follows; gives the unsubscribe, or null for an unknown run. */
  follow(runId: string, listener: Listener): (() => void) | null {
    const run = this.runs.get(runId);
    if (!run) return null;
    for (const event of run.events) listener(event);
    if (run.done) return () => {};
    run.listeners.add(listener);
    return () => run.listeners.delete(listener);
  }

  private prune(): void {
    const now = Date.now();
    for (const [id, run] of this.runs) {
      if (run.finishedAt !== null && now - run.finishedAt > KEEP_FINISHED_MS) this.runs.delete(id);
    }
  }
}
