import {
  createContext,
  Fragment,
  type ReactNode,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
} from 'react';
import type { Credentials } from '../api/clients';
import { configuredServerUrl } from '../api/serverUrl';
import { signOut } from '../api/signIn';
import { UNAUTHORIZED_EVENT } from './events';
import { isAccessToken, readStoredSession } from './session';
import { defaultSessionStore, type SessionStore } from './sessionStore';

export interface AuthContextValue {
  credentials: Credentials | null;
  /** The cloud server this UI signs in to. */
  serverUrl: string;
  login(credentials: Credentials): Promise<void>;
  logout(): void;
}

const AuthContext = createContext<AuthContextValue | null>(null);

export interface AuthProviderProps {
  children: ReactNode;
  store?: SessionStore;
  serverUrl?: string;
}

export function AuthProvider({ children, store: givenStore, serverUrl: givenUrl }: AuthProviderProps) {
  const [store] = useState(() => givenStore ?? defaultSessionStore());
  const [serverUrl] = useState(() => givenUrl ?? configuredServerUrl());
  const [loaded, setLoaded] = useState(false);
  const [credentials, setCredentials] = useState<Credentials | null>(null);
  const current = useRef<Credentials | null>(null);
  current.current = credentials;

  useEffect(() => {
    let live = true;
    store
      .get()
      .catch(() => null)
      .then((text) => {
        if (!live) return;
        setCredentials((current) => current ?? readStoredSession(text, serverUrl));
        setLoaded(true);
      });
    return () => {
      live = false;
    };
  }, [store, serverUrl]);

  const dropStored = useCallback(() => {
    store.remove().catch(() => undefined);
  }, [store]);

  useEffect(() => {
    const onUnauthorized = () => {
      dropStored();
      setCredentials(null);
    };
    window.addEventListener(UNAUTHORIZED_EVENT, onUnauthorized);
    return () => window.removeEventListener(UNAUTHORIZED_EVENT, onUnauthorized);
  }, [dropStored]);

  const login = useCallback(
    async (next: Credentials) => {
      await store.set(JSON.stringify({ serverUrl: next.serverUrl, token: next.token }));
      setCredentials({ serverUrl: next.serverUrl, token: next.token });
    },
    [store],
  );

  const logout = useCallback(() => {
    const session = current.current;
    // Never awaited: signing out locally must not wait for, or fail with, the server.
    if (session && !isAccessToken(session.token))
      signOut(session.serverUrl, session.token).catch(() => undefined);
    dropStored();
    current.current = null;
    setCredentials(null);
  }, [dropStored]);

  const value = useMemo<AuthContextValue>(
    () => ({ credentials, serverUrl, login, logout }),
    [credentials, serverUrl, login, logout],
  );

  if (!loaded) return null;
  // Keyed by the token, so everything below starts afresh for a new session.
  return (
    <AuthContext.Provider value={value}>
      <Fragment key={credentials?.token ?? ''}>{children}</Fragment>
    </AuthContext.Provider>
  );
}

export function useAuth(): AuthContextValue {
  const value = useContext(AuthContext);
  if (value === null) throw new Error('useAuth outside AuthProvider');
  return value;
}
