import type { DoneEvent, RunEvent } from '@tarvix/client/cache';
import type { Run } from '@tarvix/client/model';

export function firstRunning<R extends Pick<Run, 'status'>>(runs: readonly R[]): R | null {
  return runs.find((run) => run.status === 'running') ?? null;
}

export interface FollowedView {
  /** The first `done` event, if any. */
  done: DoneEvent | null;
  /** The local host does not know the run: it runs on another machine. */
  elsewhere: boolean;
  text: string;
  /** The words of the latest event that is not text. */
  words: string;
}

export function followedView(events: readonly RunEvent[]): FollowedView {
  let done: DoneEvent | null = null;
  let text = '';
  let words = '';
  for (const event of events) {
    if (event.type === 'text') text += event.text;
    else if (event.type === 'status') words = event.text;
    else if (event.type === 'tool') words = event.title;
    else if (event.type === 'output') words = event.summary;
    else {
      done ??= event;
      words = '';
    }
  }
  return { done, elsewhere: done?.status === 'unknown', text, words };
}

export interface EndToast {
  kind: 'error' | 'success';
  text: string;
}

export function endToast(label: string, done: DoneEvent, events: readonly RunEvent[]): EndToast {
  if (done.status === 'failed')
    return { kind: 'error', text: `${label} failed: ${done.error || 'unknown error'}` };
  const summaries = events
    .flatMap((event) => (event.type === 'output' ? [event.summary] : []))
    .join(' ')
    .trim();
  return { kind: 'success', text: `${label} finished. ${summaries}`.trimEnd() };
}

// Lives as long as the program: a run's end is announced once, whichever page follows it.
const announced = new Set<string>();

/** True the first time it is called for a run id. */
export function claimAnnouncement(runId: string): boolean {
  if (announced.has(runId)) return false;
  announced.add(runId);
  return true;
}
