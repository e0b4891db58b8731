import { focusManager, MutationCache, QueryCache, QueryClient } from '@tanstack/react-query';
import { toast } from 'sonner';
import { ApiError } from '../api/apiError';
import { raiseUnauthorized } from '../auth/events';
import { describeError } from '../errors';

export const STALE_TIME = 30_000;
export const DROP_AFTER = 5 * 60_000;

/** 4xx replies and unreachable services (status 0) are final; 5xx and plain errors get two more tries. */
export function shouldRetry(failureCount: number, error: unknown): boolean {
  return failureCount < 2 && !(error instanceof ApiError && error.status < 500);
}

export function retryDelay(attempt: number): number {
  return Math.min(1000 * 2 ** attempt, 30_000);
}

export interface ActionMeta extends Record<string, unknown> {
  /** The caller reports the failure itself; no toast. */
  silent?: boolean;
}

export function isUnauthorized(error: unknown): boolean {
  return error instanceof ApiError && error.status === 401;
}

let focusInstalled = false;

/**
 * A desktop webview fires no visibilitychange when the user switches apps,
 * so window focus counts as coming back too. Blur is not treated as hidden:
 * timed refreshes keep running while the window is visible.
 */
function installFocusListeners(): void {
  if (focusInstalled || typeof window === 'undefined') return;
  focusInstalled = true;
  focusManager.setEventListener((setFocused) => {
    const onVisibility = () => setFocused(document.visibilityState !== 'hidden');
    const onFocus = () => {
      // Reset first so that a focus without a visibility change still counts.
      setFocused(false);
      setFocused(true);
    };
    window.addEventListener('visibilitychange', onVisibility, false);
    window.addEventListener('focus', onFocus, false);
    return () => {
      window.removeEventListener('visibilitychange', onVisibility);
      window.removeEventListener('focus', onFocus);
    };
  });
}

export function createQueryClient(): QueryClient {
  installFocusListeners();
  // The cache is emptied a tick after the sign-out event, once the screens
  // have gone: emptied under a mounted screen, its query would at once fetch
  // again and meet the same 401.
  let signingOut = false;
  const signOutOn401 = (error: unknown) => {
    if (!isUnauthorized(error) || signingOut) return;
    signingOut = true;
    raiseUnauthorized();
    setTimeout(() => {
      signingOut = false;
      client.clear();
    }, 0);
  };
  const client: QueryClient = new QueryClient({
    queryCache: new QueryCache({ onError: signOutOn401 }),
    mutationCache: new MutationCache({
      onError: (error, _variables, _context, mutation) => {
        signOutOn401(error);
        if (!(mutation.meta as ActionMeta | undefined)?.silent) toast.error(describeError(error));
      },
      onSuccess: () => client.invalidateQueries(),
    }),
    defaultOptions: {
      queries: {
        staleTime: STALE_TIME,
        gcTime: DROP_AFTER,
        retry: shouldRetry,
        retryDelay,
        networkMode: 'always',
        refetchOnWindowFocus: true,
        refetchOnReconnect: true,
        refetchOnMount: true,
        refetchIntervalInBackground: false,
      },
      mutations: { retry: false, networkMode: 'always' },
    },
  });
  return client;
}
