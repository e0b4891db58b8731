export interface RunEventLike {
  type: string;
  text?: string;
  title?: string;
  summary?: string;
  status?: string;
  error?: string | null;
}

export interface InspectionState {
  linked: boolean;
  running: boolean;
  inspected: boolean;
  failure: string | null;
  statusText: string;
  progress: string[];
}

export const INSPECT_BRANCH = 'tarvix/inspect';

export function inspectionState(input: {
  linked: boolean;
  runId: string | null;
  events: readonly RunEventLike[];
  /** The event stream is over (its host went away, say) even without a `done`. */
  streamEnded?: boolean;
  branchNames: readonly string[];
}): InspectionState {
  const { events } = input;
  const done = events.findLast((event) => event.type === 'done');
  const running = input.runId !== null && !done && !input.streamEnded && events.length > 0;
  const inspected = input.branchNames.includes(INSPECT_BRANCH) || done?.status === 'succeeded';
  const failed = done && done.status !== 'succeeded' && done.status !== 'unknown';
  const status = events.findLast((event) => event.type === 'status');
  const progress = events
    .flatMap((event) => {
      if (event.type === 'tool') return [event.title ?? ''];
      if (event.type === 'output') return [`✓ ${event.summary ?? ''}`];
      return [];
    })
    .slice(-6);
  return {
    linked: input.linked,
    running,
    inspected,
    failure: failed ? `The inspection ${done.status}${done.error ? `: ${done.error}` : '.'}` : null,
    statusText: `${status?.text ?? 'Starting'}…`,
    progress,
  };
}

export type StepLook = 'done' | 'active' | 'faded';

// Step 1 is always active; 2 once linked; 3 once inspected. Step 3 never completes.
export function stepLooks(state: InspectionState): [StepLook, StepLook, StepLook] {
  const settled = state.inspected && !state.running;
  return [
    state.linked ? 'done' : 'active',
    settled ? 'done' : state.linked ? 'active' : 'faded',
    settled ? 'active' : 'faded',
  ];
}
