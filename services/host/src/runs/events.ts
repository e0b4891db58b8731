import type { RunStatus } from '@tarvix/client/model';

/** One message of a run's event stream, as the UI reads it. */
export type RunEvent =
  | { type: 'text'; text: string }
  | { type: 'tool'; title: string }
  | { type: 'output'; summary: string }
  | { type: 'status'; text: string }
  | { type: 'done'; status: Exclude<RunStatus, 'running'> | 'unknown'; error?: string };

export type Emit = (event: Exclude<RunEvent, { type: 'done' }>) => void;
