// Small per-computer UI settings. The page's localStorage survives restarts in
// the webview and the browser; where it is missing or refuses writes (Node,
// private windows) an in-memory map keeps the UI working for the run.

export const storeKeys = {
  project: 'tarvix.project',
  route: (projectId: string) => `tarvix.route.${projectId}`,
  setup: (projectId: string) => `tarvix.setup.${projectId}`,
  inspect: (projectId: string) => `tarvix.inspect.${projectId}`,
  agentModel: 'tarvix.agentModel',
  /** Development and test only: points the UI at another cloud server. */
  serverUrl: 'tarvix.serverUrl',
} as const;

const memory = new Map<string, string>();
const listeners = new Set<(key: string) => void>();

function storage(): Storage | null {
  try {
    return typeof globalThis.localStorage === 'undefined' ? null : globalThis.localStorage;
  } catch {
    return null;
  }
}

export function readStore(key: string): string | null {
  const store = storage();
  if (store) {
    try {
      return store.getItem(key);
    } catch {
      // fall through to the in-memory copy
    }
  }
  return memory.get(key) ?? null;
}

export function writeStore(key: string, value: string): void {
  memory.set(key, value);
  try {
    storage()?.setItem(key, value);
  } catch {
    // quota or privacy mode: the in-memory copy still serves this run
  }
  notify(key);
}

export function removeStore(key: string): void {
  memory.delete(key);
  try {
    storage()?.removeItem(key);
  } catch {
    // nothing stored to remove
  }
  notify(key);
}

/** Told of every write and removal made through this module, with the key. */
export function subscribeStore(listener: (key: string) => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

function notify(key: string): void {
  for (const listener of [...listeners]) listener(key);
}
