import { useEffect, useReducer } from 'react';

/** Renders the caller again every `everyMs` while it is shown, for texts that follow the clock. */
export function useTick(everyMs: number): void {
  const [, tick] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    const timer = setInterval(tick, everyMs);
    return () => clearInterval(timer);
  }, [everyMs]);
}
