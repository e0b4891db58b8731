import { ApiError, parseBodyRecord, type UnreachableCode } from './apiError';

export type Method = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';
type Scalar = string | number | boolean;
export type QueryValue = Scalar | readonly Scalar[] | null | undefined;
export type QueryFields = Record<string, QueryValue>;

export interface RequestOptions {
  /** Values for the `:name` segments of the path. */
  params?: Record<string, string>;
  /** Form-encoded in the order given; absent values are left out, lists give one pair per element. */
  query?: QueryFields;
  body?: unknown;
}

export interface Client {
  readonly baseUrl: string;
  send(method: Method, path: string, options?: RequestOptions): Promise<Response>;
}

export interface ClientOptions {
  baseUrl: string;
  /** Called at the moment of sending, so changed values reach the very next request. */
  headers?: () => Record<string, string>;
  unreachable: UnreachableCode;
}

export function buildUrl(
  baseUrl: string,
  path: string,
  params: Record<string, string> = {},
  query: QueryFields = {},
): string {
  const segments = path
    .split('/')
    .filter((segment) => segment !== '')
    .map((segment) => {
      if (!segment.startsWith(':')) return segment;
      const value = params[segment.slice(1)];
      if (value === undefined) throw new Error(`Missing path parameter ${segment} for ${path}`);
      // Ids are opaque: encoding keeps a value from adding segments of its own.
      return encodeURIComponent(value);
    });
  const pairs = new URLSearchParams();
  for (const [name, value] of Object.entries(query)) {
    if (value === undefined || value === null) continue;
    for (const item of Array.isArray(value) ? value : [value]) pairs.append(name, String(item));
  }
  const search = pairs.toString();
  return `${baseUrl.replace(/\/+$/, '')}/${segments.join('/')}${search === '' ? '' : `?${search}`}`;
}

export function createClient({ baseUrl, headers, unreachable }: ClientOptions): Client {
  return {
    baseUrl,
    async send(method, path, options = {}) {
      const url = buildUrl(baseUrl, path, options.params, options.query);
      const sent: Record<string, string> = {};
      let body: string | undefined;
      if (options.body !== undefined && method !== 'GET') {
        sent['Content-Type'] = 'application/json';
        body = JSON.stringify(options.body);
      }
      Object.assign(sent, headers?.());
      try {
        return await fetch(url, { method, headers: sent, body });
      } catch {
        throw new ApiError(0, { error: unreachable });
      }
    },
  };
}

/**
 * The parsed JSON of a 2xx reply. Any other status fails with an `ApiError`; a
 * 2xx reply that is not JSON fails with the parser's own error.
 */
export async function expectJson(pending: Promise<Response>): Promise<unknown> {
  const reply = await pending;
  if (!reply.ok) throw new ApiError(reply.status, parseBodyRecord(await readText(reply)));
  return JSON.parse(await reply.text());
}

async function readText(reply: Response): Promise<string> {
  try {
    return await reply.text();
  } catch {
    return '';
  }
}
