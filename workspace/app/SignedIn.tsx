import { useQuery } from '@tanstack/react-query';
import { useApi } from '@tarvix/client/api';
import { useAuth } from '@tarvix/client/auth';
import { queries } from '@tarvix/client/cache';
import { Button } from '../ui';

/** Everything shown with a session, below the clients and the query cache. */
export function SignedIn() {
  const { api } = useApi();
  const { logout } = useAuth();
  const me = useQuery(queries.me(api));
  return (
    <main className="flex min-h-screen items-center justify-center p-6">
      <div className="space-y-3 text-center">
        <p className="text-sm">{me.data ? `Signed in as ${me.data.name || me.data.id}` : 'Signed in'}</p>
        <Button variant="outline" onClick={logout}>
          Sign out
        </Button>
      </div>
    </main>
  );
}
