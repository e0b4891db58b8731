import { QueryClientProvider } from '@tanstack/react-query';
import { ApiProvider } from '@tarvix/client/api';
import { AuthProvider, SignInScreen, useAuth } from '@tarvix/client/auth';
import { createQueryClient } from '@tarvix/client/cache';
import { useState } from 'react';
import { Toaster, TooltipProvider } from '../ui';
import { SignedIn } from './SignedIn';

/**
 * A cache of its own for every session (the auth provider remounts this part
 * when the token changes), so one user's data never shows for the next.
 */
function SessionRoot() {
  const { credentials } = useAuth();
  const [queryClient] = useState(createQueryClient);
  if (!credentials) return <SignInScreen />;
  return (
    <ApiProvider credentials={credentials}>
      <QueryClientProvider client={queryClient}>
        <SignedIn />
      </QueryClientProvider>
    </ApiProvider>
  );
}

export function App() {
  return (
    <TooltipProvider delayDuration={300}>
      <AuthProvider>
        <SessionRoot />
      </AuthProvider>
      <Toaster />
    </TooltipProvider>
  );
}
