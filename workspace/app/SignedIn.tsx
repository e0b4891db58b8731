import { BranchesPage } from '../branches';
import { SignedInRoot } from '../frame/SignedInRoot';
import { type FrameSlots, FrameSlotsProvider } from '../frame/slots';
import { LayerView } from '../layer';
import { NodeThreads } from '../threads';

// The views other screen groups draw inside the project frame.
const slots: FrameSlots = { LayerView, NodeThreads, BranchesPage };

/** Everything shown with a session, below the clients and the query cache. */
export function SignedIn() {
  return (
    <FrameSlotsProvider slots={slots}>
      <SignedInRoot />
    </FrameSlotsProvider>
  );
}
