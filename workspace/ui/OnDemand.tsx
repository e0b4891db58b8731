import { describeError } from '@tarvix/client/errors';
import { Component, type ReactNode, Suspense } from 'react';

interface BoundaryState {
  failed: boolean;
  error: unknown;
}

// A part that could not be loaded (or failed while drawing) reads as one line
// in its own place; the rest of the window keeps working.
class FailureBoundary extends Component<{ children: ReactNode }, BoundaryState> {
  override state: BoundaryState = { failed: false, error: null };

  static getDerivedStateFromError(error: unknown): BoundaryState {
    return { failed: true, error };
  }

  override render() {
    if (!this.state.failed) return this.props.children;
    return (
      <p role="alert" className="p-4 text-sm text-zinc-500">
        {describeError(this.state.error)}
      </p>
    );
  }
}

/** Draws a lazily loaded part: `fallback` while its code arrives, a failure line if it never does. */
export function OnDemand({ fallback = null, children }: { fallback?: ReactNode; children: ReactNode }) {
  return (
    <FailureBoundary>
      <Suspense fallback={fallback}>{children}</Suspense>
    </FailureBoundary>
  );
}
