import { shellBridge } from '../bridge';

export const SESSION_KEY = 'tarvix.auth';

/** Where the session's JSON text is kept between runs. */
export interface SessionStore {
  get(): Promise<string | null>;
  set(value: string): Promise<void>;
  remove(): Promise<void>;
}

/** The operating system's credential store, through the shell's credential plug-in. */
export function shellSessionStore(): SessionStore | null {
  const bridge = shellBridge();
  if (!bridge) return null;
  return {
    async get() {
      const value = await bridge.invoke('plugin:credentials|get', { key: SESSION_KEY });
      return typeof value === 'string' ? value : null;
    },
    async set(value) {
      await bridge.invoke('plugin:credentials|set', { key: SESSION_KEY, value });
    },
    async remove() {
      await bridge.invoke('plugin:credentials|remove', { key: SESSION_KEY });
    },
  };
}

/** Outside the shell, in a development browser only: the page's local storage. */
export function browserSessionStore(): SessionStore {
  return {
    get: async () => globalThis.localStorage?.getItem(SESSION_KEY) ?? null,
    set: async (value) => globalThis.localStorage?.setItem(SESSION_KEY, value),
    remove: async () => globalThis.localStorage?.removeItem(SESSION_KEY),
  };
}

export function defaultSessionStore(): SessionStore {
  return shellSessionStore() ?? browserSessionStore();
}
