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
  const { hostApi } = useApi();
  const base = hostApi.baseUrl;
  return useMemo(() => (base === HOST_URL ? plainHostApi : createPlainHostClient(base)), [base]);
}
