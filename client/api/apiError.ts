export type UnreachableCode = 'server_unreachable' | 'host_unreachable';

/** The one error of every failed service call; status 0 when the service was not reached. */
export class ApiError extends Error {
  readonly status: number;
  readonly body: Record<string, unknown>;

  constructor(status: number, body: Record<string, unknown>) {
    const code = body.error;
    super(typeof code === 'string' && code !== '' ? code : `HTTP ${status}`);
    this.name = 'ApiError';
    this.status = status;
    this.body = body;
  }

  /** The reply's `error` code, when it carries one. */
  get code(): string | undefined {
    const code = this.body.error;
    return typeof code === 'string' && code !== '' ? code : undefined;
  }

  /** The sign-off blockers of a refused sign-off; empty otherwise. */
  get blocks(): string[] {
    const blocks = this.body.blocks;
    return Array.isArray(blocks) ? blocks.filter((b): b is string => typeof b === 'string') : [];
  }
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** A body as a record: anything that is not a JSON object reads as empty. */
export function parseBodyRecord(text: string): Record<string, unknown> {
  try {
    const value: unknown = JSON.parse(text);
    return isRecord(value) ? value : {};
  } catch {
    return {};
  }
}
