import { readStore, storeKeys, writeStore } from '../cache/localStore';
import { AgentModel, DEFAULT_AGENT_MODEL } from './enums';

type Listener = (model: AgentModel) => void;
const listeners = new Set<Listener>();

export function readAgentModel(): AgentModel {
  const parsed = AgentModel.safeParse(readStore(storeKeys.agentModel));
  return parsed.success ? parsed.data : DEFAULT_AGENT_MODEL;
}

/** Listeners run synchronously, so every picker and the next host request see the new value at once. */
export function writeAgentModel(model: AgentModel): void {
  writeStore(storeKeys.agentModel, model);
  for (const listener of [...listeners]) listener(model);
}

export function subscribeAgentModel(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
