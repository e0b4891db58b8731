import { claudeState } from '../setup/claude';
import { claudeHarness } from './claude';
import { offlineHarness } from './offline';
import type { Harness } from './types';

/**
 * The agent program when the set-up check finds it signed in, else the
 * offline harness. TARVIX_HARNESS=offline|claude forces one.
 */
export async function selectHarness(env: NodeJS.ProcessEnv = process.env): Promise<Harness> {
  const forced = env.TARVIX_HARNESS;
  if (forced === 'offline') return offlineHarness();
  const state = await claudeState(env);
  if (state.program && (state.signedIn || forced === 'claude')) return claudeHarness(state.program);
  return offlineHarness();
}
