import { type UseMutationResult, useMutation } from '@tanstack/react-query';
import type { ActionMeta } from './queryClient';

export interface ActionOptions<TArgs, TResult> {
  /** Suppresses the error toast; the caller reports the failure itself. */
  silent?: boolean;
  onSuccess?: (result: TResult, args: TArgs) => void;
  onError?: (error: unknown, args: TArgs) => void;
}

/**
 * Runs a change as an action: never retried; a failure shows its toast unless
 * silent (and a 401 signs out); a success refreshes every shown query.
 */
export function useAction<TArgs = void, TResult = unknown>(
  run: (args: TArgs) => Promise<TResult>,
  options: ActionOptions<TArgs, TResult> = {},
): UseMutationResult<TResult, unknown, TArgs> {
  const meta: ActionMeta = { silent: options.silent ?? false };
  return useMutation<TResult, unknown, TArgs>({
    mutationFn: run,
    meta,
    onSuccess: options.onSuccess ? (result, args) => options.onSuccess?.(result, args) : undefined,
    onError: options.onError ? (error, args) => options.onError?.(error, args) : undefined,
  });
}
