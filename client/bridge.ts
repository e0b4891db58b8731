// The page-to-shell bridge injected by the desktop shell before any page
// script runs; undefined in a plain browser.

export interface TarvixBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    __TARVIX__?: TarvixBridge;
  }
}

export function shellBridge(): TarvixBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__TARVIX__;
}

export function insideShell(): boolean {
  return shellBridge() !== undefined;
}
