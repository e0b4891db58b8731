import { QueryClientProvider } from '@tanstack/react-query';
import { ApiProvider } from '@tarvix/client/api';
import { AuthProvider, SignInScreen, useAuth } from '@tarvix/client/auth';
import { createQueryClient } from '@tarvix/client/cache';
import { lazy, useState } from 'react';
import { OnDemand, Toaster, TooltipProvider } from '../ui';

// The signed-in screens start loading with the page, beside the session check,
// and stay out of the script that draws the first screen.
const signedIn = import('./SignedIn');
const SignedIn = lazy(() => signedIn.then((m) => ({ default: m.SignedIn })));

/**
 * A cache of its own for every session (the auth provider remounts this part
 * when the token changes), so one user's data never shows for the next.
 */
function SessionRoot({ hostUrl }: AppProps) {
  const { credentials } = useAuth();
  const [queryClient] = useState(createQueryClient);
  if (!credentials) return <SignInScreen />;
  return (
    <ApiProvider credentials={credentials} hostUrl={hostUrl}>
      <QueryClientProvider client={queryClient}>
        <OnDemand>
          <SignedIn />
        </OnDemand>
      </QueryClientProvider>
    </ApiProvider>
  );
}

export interface AppProps {
  /** The local host's address; only tests point it at a stand-in. */
  hostUrl?: string;
}

export function App({ hostUrl }: AppProps) {
  return (
    <TooltipProvider delayDuration={300}>
      <AuthProvider>
        <SessionRoot hostUrl={hostUrl} />
      </AuthProvider>
      <Toaster />
    </TooltipProvider>
  );
}
