import { shellBridge } from '../bridge';
import { readStore, removeStore, storeKeys, writeStore } from '../cache/localStore';
import { config } from '../config';

const LOOPBACK = new Set(['127.0.0.1', 'localhost', '[::1]']);

/** Only http(s) on loopback, so a crafted link cannot send a sign-in to another machine. */
export function isAllowedOverride(value: string): boolean {
  try {
    const url = new URL(value);
    return (url.protocol === 'http:' || url.protocol === 'https:') && LOOPBACK.has(url.hostname);
  } catch {
    return false;
  }
}

export interface ServerUrlSources {
  configured: string;
  insideShell: boolean;
  /** The page's `?server=` value: null when absent, '' to forget a stored override. */
  query: string | null;
  stored: string | null;
}

/**
 * The cloud server the UI talks to. Inside the shell it is always the
 * configured one; in a development browser a loopback server may be chosen
 * with `?server=URL` (remembered under `tarvix.serverUrl`) so that tests can
 * run a server on a free port.
 */
export function resolveServerUrl({ configured, insideShell, query, stored }: ServerUrlSources): {
  url: string;
  store: string | null | undefined;
} {
  const clean = (value: string) => value.replace(/\/+$/, '');
  if (insideShell) return { url: configured, store: undefined };
  if (query !== null) {
    if (query === '') return { url: configured, store: null };
    if (isAllowedOverride(query)) return { url: clean(query), store: clean(query) };
  }
  if (stored !== null && isAllowedOverride(stored)) return { url: clean(stored), store: undefined };
  return { url: configured, store: undefined };
}

let resolved: string | undefined;

/** Read once at start; the same value for the life of the page. */
export function configuredServerUrl(): string {
  if (resolved !== undefined) return resolved;
  const page = typeof window === 'undefined' ? undefined : window;
  const { url, store } = resolveServerUrl({
    configured: config.cloudUrl,
    insideShell: shellBridge() !== undefined,
    query: page ? new URLSearchParams(page.location.search).get('server') : null,
    stored: readStore(storeKeys.serverUrl),
  });
  if (store === null) removeStore(storeKeys.serverUrl);
  else if (store !== undefined) writeStore(storeKeys.serverUrl, store);
  resolved = url;
  return url;
}
