import { z } from 'zod';

/** One message of a project's live channel: which record changed. */
export const ChangeNotice = z.looseObject({
  entity: z.string(),
  id: z.string().optional(),
  nodeId: z.string().nullable().optional(),
  layerId: z.string().nullable().optional(),
});
export type ChangeNotice = z.infer<typeof ChangeNotice>;

/** One message of a run's event stream, told apart by `type`. */
export const RunEvent = z.discriminatedUnion('type', [
  z.looseObject({ type: z.literal('text'), text: z.string() }),
  z.looseObject({ type: z.literal('tool'), title: z.string() }),
  z.looseObject({ type: z.literal('output'), summary: z.string() }),
  z.looseObject({ type: z.literal('status'), text: z.string() }),
  z.looseObject({
    type: z.literal('done'),
    /** A run status, or `unknown` when the host does not know the run. */
    status: z.string(),
    error: z.string().nullable().optional(),
  }),
]);
export type RunEvent = z.infer<typeof RunEvent>;
export type DoneEvent = Extract<RunEvent, { type: 'done' }>;

export interface RunProgress {
  /** The latest `done` event: the run has ended. */
  done: DoneEvent | null;
  /** No `done` yet, and at least one event arrived. */
  running: boolean;
  /** The latest event other than text: the current step. */
  step: Exclude<RunEvent, { type: 'text' }> | null;
  /** The text pieces so far, in order. */
  output: string;
}

export function runProgress(events: readonly RunEvent[]): RunProgress {
  let done: DoneEvent | null = null;
  let step: RunProgress['step'] = null;
  let output = '';
  for (const event of events) {
    if (event.type === 'text') output += event.text;
    else step = event;
    if (event.type === 'done') done = event;
  }
  return { done, running: done === null && events.length > 0, step, output };
}
