import { createContext, type ReactNode, useContext, useMemo } from 'react';
import {
  type Credentials,
  createHostClient,
  createPlainHostClient,
  createServerClient,
  HOST_URL,
  plainHostApi,
} from './clients';
import type { Client } from './request';

export interface ApiContextValue {
  api: Client;
  hostApi: Client;
  /** The local host's address, which every host call of the UI uses. */
  hostUrl: string;
  serverUrl: string;
  token: string;
}

const ApiContext = createContext<ApiContextValue | null>(null);

interface ApiProviderProps {
  credentials: Credentials;
  /** The local host's address; only tests point it at a stand-in. */
  hostUrl?: string;
  children: ReactNode;
}

/** New clients for every new session. */
export function ApiProvider({ credentials, hostUrl = HOST_URL, children }: ApiProviderProps) {
  const { serverUrl, token } = credentials;
  const value = useMemo<ApiContextValue>(
    () => ({
      api: createServerClient({ serverUrl, token }),
      hostApi: createHostClient({ serverUrl, token }, hostUrl),
      hostUrl,
      serverUrl,
      token,
    }),
    [serverUrl, token, hostUrl],
  );
  return <ApiContext.Provider value={value}>{children}</ApiContext.Provider>;
}

export function useApi(): ApiContextValue {
  const value = useContext(ApiContext);
  if (value === null) throw new Error('useApi outside ApiProvider');
  return value;
}

/** The plain host client for the local host that the session's host client talks to. */
export function usePlainHostApi(): Client {
  const { hostUrl } = useApi();
  return useMemo(() => (hostUrl === HOST_URL ? plainHostApi : createPlainHostClient(hostUrl)), [hostUrl]);
}
