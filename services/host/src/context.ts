import type { HostEnv } from './config';
import type { RunRegistry } from './runs/registry';
import type { StateStore } from './state/store';

/** What every route works with. */
export interface HostContext {
  env: HostEnv;
  state: StateStore;
  runs: RunRegistry;
  /** The port actually listened on, for the Host header check. */
  port: () => number;
}
