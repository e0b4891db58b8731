import { QueryClientProvider, useQuery } from '@tanstack/react-query';
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { toast } from 'sonner';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../api/apiError';
import { createPlainHostClient } from '../api/clients';
import { UNAUTHORIZED_EVENT } from '../auth/events';
import { deadUrl, startLoopback } from '../testing/loopback';
import { useAction } from './actions';
import { queries } from './queries';
import { createQueryClient, retryDelay, shouldRetry } from './queryClient';

function setup() {
  const client = createQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  return { client, wrapper };
}

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('retry rule', () => {
  it.each([
    [new ApiError(404, {}), 0, false],
    [new ApiError(0, { error: 'host_unreachable' }), 0, false],
    [new ApiError(503, {}), 0, true],
    [new ApiError(503, {}), 1, true],
    [new ApiError(503, {}), 2, false],
    [new Error('parse'), 1, true],
  ])('%o after %i retries: %s', (error, count, retry) => {
    expect(shouldRetry(count, error)).toBe(retry);
  });

  it('waits 1 s, 2 s, ... and never more than 30 s', () => {
    expect([0, 1, 2, 5, 10].map(retryDelay)).toEqual([1000, 2000, 4000, 30_000, 30_000]);
  });

  it.each([
    ['a 503 is retried twice, after 1 s and 2 s', 503, [0, 1000, 3000]],
    ['a 404 is not retried', 404, [0]],
  ])('%s', async (_, status, times) => {
    vi.useFakeTimers();
    const { wrapper } = setup();
    const start = Date.now();
    const calls: number[] = [];
    const { result } = renderHook(
      () =>
        useQuery({
          queryKey: ['x', status],
          queryFn: () => {
            calls.push(Date.now() - start);
            return Promise.reject(new ApiError(status, {}));
          },
        }),
      { wrapper },
    );
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(calls).toEqual(times);
    expect(result.current.isError).toBe(true);
  });

  it('retries the setup check three times even when the host cannot be reached', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    const { wrapper } = setup();
    const plain = createPlainHostClient(await deadUrl());
    const spy = vi.spyOn(plain, 'send');
    const { result } = renderHook(() => useQuery(queries.setup(plain, 'p')), { wrapper });
    for (let i = 0; i < 5 && !result.current.isError; i++) await act(() => vi.advanceTimersByTimeAsync(8000));
    expect(result.current.error).toMatchObject({ status: 0, body: { error: 'host_unreachable' } });
    expect(spy).toHaveBeenCalledTimes(4);
  });
});

describe('the 401 rule', () => {
  it('a query answered 401 signs out and then empties the cache, without a toast', async () => {
    const { client, wrapper } = setup();
    const error = vi.spyOn(toast, 'error');
    client.setQueryData(['kept'], 1);
    const view = renderHook(
      () => useQuery({ queryKey: ['me'], queryFn: () => Promise.reject(new ApiError(401, {})) }),
      { wrapper },
    );
    // As the auth provider does: the signed-in screens go at once.
    const signOut = vi.fn(() => view.unmount());
    window.addEventListener(UNAUTHORIZED_EVENT, signOut);
    await waitFor(() => expect(client.getQueryData(['kept'])).toBeUndefined());
    window.removeEventListener(UNAUTHORIZED_EVENT, signOut);
    expect(signOut).toHaveBeenCalledTimes(1);
    expect(error).not.toHaveBeenCalled();
  });

  it('an action answered 401 signs out and shows its toast', async () => {
    const { wrapper } = setup();
    const error = vi.spyOn(toast, 'error');
    const signOut = vi.fn();
    window.addEventListener(UNAUTHORIZED_EVENT, signOut);
    const { result } = renderHook(
      () => useAction(() => Promise.reject(new ApiError(401, { error: 'unauthorized' }))),
      {
        wrapper,
      },
    );
    await act(async () => {
      await result.current.mutateAsync().catch(() => undefined);
    });
    window.removeEventListener(UNAUTHORIZED_EVENT, signOut);
    expect(signOut).toHaveBeenCalledTimes(1);
    expect(error).toHaveBeenCalledWith('Invalid token');
  });
});

describe('actions', () => {
  it('toast describeError on failure unless silent, and never retry', async () => {
    const { wrapper } = setup();
    const error = vi.spyOn(toast, 'error');
    const run = vi.fn(() => Promise.reject(new ApiError(409, { error: 'stale_draft' })));
    const loud = renderHook(() => useAction(run), { wrapper }).result;
    const quiet = renderHook(() => useAction(run, { silent: true }), { wrapper }).result;
    await act(async () => {
      await loud.current.mutateAsync().catch(() => undefined);
      await quiet.current.mutateAsync().catch(() => undefined);
    });
    expect(run).toHaveBeenCalledTimes(2);
    expect(error.mock.calls).toEqual([['Someone else changed this draft — reload to continue']]);
  });

  it('a success refetches every shown query, whatever its key', async () => {
    const { wrapper } = setup();
    const fetches = { a: 0, b: 0 };
    renderHook(
      () => {
        useQuery({ queryKey: ['layer', 'l1'], queryFn: () => ++fetches.a });
        useQuery({ queryKey: ['layer', 'l2'], queryFn: () => ++fetches.b });
      },
      { wrapper },
    );
    await waitFor(() => expect(fetches).toEqual({ a: 1, b: 1 }));
    const { result } = renderHook(() => useAction(() => Promise.resolve('ok')), { wrapper });
    await act(() => result.current.mutateAsync());
    await waitFor(() => expect(fetches).toEqual({ a: 2, b: 2 }));
  });
});

describe('host health', () => {
  it('reads false once the host goes away, after it was true', async () => {
    const host = await startLoopback((_, res) => res.writeHead(200).end('{}'));
    const { client, wrapper } = setup();
    const plain = createPlainHostClient(host.url);
    const { result } = renderHook(() => useQuery(queries.health(plain)), { wrapper });
    await waitFor(() => expect(result.current.data).toBe(true));
    await host.close();
    await act(() => client.refetchQueries({ queryKey: ['health'] }));
    await waitFor(() => expect(result.current.data).toBe(false));
    expect(result.current.isError).toBe(false);
  });
});

describe('refresh on use', () => {
  it('fetches a stale shown query again when the window gets focus, without a visibility change', async () => {
    const { wrapper } = setup();
    let fetches = 0;
    renderHook(() => useQuery({ queryKey: ['focus'], queryFn: () => ++fetches, staleTime: 0 }), { wrapper });
    await waitFor(() => expect(fetches).toBe(1));
    act(() => {
      window.dispatchEvent(new Event('focus'));
    });
    await waitFor(() => expect(fetches).toBe(2));
    act(() => {
      window.dispatchEvent(new Event('focus'));
    });
    await waitFor(() => expect(fetches).toBe(3));
  });
});
