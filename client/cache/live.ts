import { ChangeNotice } from './events';
import { noticePrefixes } from './invalidation';

export interface LiveSocket {
  onopen: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  onclose: ((event: unknown) => void) | null;
  onerror: ((event: unknown) => void) | null;
  close(): void;
}

export interface LiveChannelOptions {
  serverUrl: string;
  token: string;
  projectId: string;
  /** Refresh by key prefix; no prefix refreshes everything. */
  invalidate: (prefix?: string[]) => void;
  onConnected: (connected: boolean) => void;
  connect?: (url: string) => LiveSocket;
  schedule?: (run: () => void, ms: number) => () => void;
}

export function liveChannelUrl(serverUrl: string, projectId: string, token: string): string {
  return `${serverUrl.replace(/^http/, 'ws').replace(/\/+$/, '')}/ws/${projectId}?token=${encodeURIComponent(token)}`;
}

/** 500, 1,000, 2,000, 4,000 ... ms, never more than 30 s. */
export function reconnectDelay(attempt: number): number {
  return Math.min(30_000, 500 * 2 ** attempt);
}

const browserSocket = (url: string): LiveSocket => new WebSocket(url) as unknown as LiveSocket;
const timer = (run: () => void, ms: number) => {
  const handle = setTimeout(run, ms);
  return () => clearTimeout(handle);
};

/** Opens the project's channel and keeps it open until the returned stop is called. */
export function openLiveChannel(options: LiveChannelOptions): () => void {
  const { serverUrl, token, projectId, invalidate, onConnected } = options;
  const connect = options.connect ?? browserSocket;
  const schedule = options.schedule ?? timer;
  const url = liveChannelUrl(serverUrl, projectId, token);
  let attempt = 0;
  let stopping = false;
  let socket: LiveSocket | null = null;
  let cancelReopen: (() => void) | null = null;

  const open = () => {
    cancelReopen = null;
    let current: LiveSocket;
    try {
      current = connect(url);
    } catch {
      reopenLater();
      return;
    }
    socket = current;
    current.onopen = () => {
      attempt = 0;
      onConnected(true);
      // Whatever changed while the channel was down is fetched again.
      invalidate();
    };
    current.onmessage = (event) => {
      if (typeof event.data !== 'string') return;
      let parsed: unknown;
      try {
        parsed = JSON.parse(event.data);
      } catch {
        return;
      }
      const notice = ChangeNotice.safeParse(parsed);
      if (!notice.success) return;
      for (const prefix of noticePrefixes(notice.data, projectId)) invalidate(prefix);
    };
    current.onerror = () => undefined;
    current.onclose = () => {
      if (socket !== current) return;
      socket = null;
      onConnected(false);
      if (!stopping) reopenLater();
    };
  };

  const reopenLater = () => {
    const wait = reconnectDelay(attempt);
    attempt += 1;
    cancelReopen = schedule(open, wait);
  };

  open();
  return () => {
    stopping = true;
    cancelReopen?.();
    cancelReopen = null;
    const current = socket;
    socket = null;
    if (current) {
      current.onopen = null;
      current.onmessage = null;
      current.onclose = null;
      current.close();
    }
  };
}
