/** Raised by the query cache when a service answers 401; the auth provider signs out on it. */
export const UNAUTHORIZED_EVENT = 'tarvix:unauthorized';

export function raiseUnauthorized(): void {
  if (typeof window !== 'undefined') window.dispatchEvent(new Event(UNAUTHORIZED_EVENT));
}
