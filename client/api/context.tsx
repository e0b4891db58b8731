import { createContext, type ReactNode, useContext, useMemo } from 'react';
import { type Credentials, createHostClient, createServerClient } from './clients';
import type { Client } from './request';

export interface ApiContextValue {
  api: Client;
  hostApi: Client;
  serverUrl: string;
  token: string;
}

const ApiContext = createContext<ApiContextValue | null>(null);

/** New clients for every new session. */
export function ApiProvider({ credentials, children }: { credentials: Credentials; children: ReactNode }) {
  const { serverUrl, token } = credentials;
  const value = useMemo<ApiContextValue>(
    () => ({
      api: createServerClient({ serverUrl, token }),
      hostApi: createHostClient({ serverUrl, token }),
      serverUrl,
      token,
    }),
    [serverUrl, token],
  );
  return <ApiContext.Provider value={value}>{children}</ApiContext.Provider>;
}

export function useApi(): ApiContextValue {
  const value = useContext(ApiContext);
  if (value === null) throw new Error('useApi outside ApiProvider');
  return value;
}
