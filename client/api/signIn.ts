import { VerifyReply } from '../model/records';
import { ApiError, isRecord } from './apiError';

// Sign-in talks to the cloud server before a session exists, under /api/auth.
// Its refusals carry `code` (any letter case) or `message` rather than `error`,
// so they are mapped onto the one error shape here.

async function authCall(serverUrl: string, path: string, body: unknown, token?: string): Promise<unknown> {
  const headers: Record<string, string> = { 'content-type': 'application/json' };
  if (token !== undefined) headers.authorization = `Bearer ${token}`;
  let reply: Response;
  try {
    reply = await fetch(`${serverUrl.replace(/\/+$/, '')}/api/auth${path}`, {
      method: 'POST',
      headers,
      body: JSON.stringify(body),
    });
  } catch {
    throw new ApiError(0, { error: 'server_unreachable' });
  }
  let parsed: unknown = {};
  try {
    parsed = JSON.parse(await reply.text());
  } catch {
    parsed = {};
  }
  if (!reply.ok) throw signInError(reply.status, isRecord(parsed) ? parsed : {});
  return parsed;
}

export function signInError(status: number, body: Record<string, unknown>): ApiError {
  const text = (value: unknown) => (value === undefined || value === null ? '' : String(value));
  const code = status === 429 ? 'too_many_requests' : text(body.code).toLowerCase();
  const error = code !== '' ? code : text(body.message);
  return new ApiError(status, error !== '' ? { error } : {});
}

export async function sendCode(serverUrl: string, email: string): Promise<void> {
  await authCall(serverUrl, '/email-otp/send-verification-otp', { email, type: 'sign-in' });
}

/** Exchanges the e-mailed six-digit code for a session token. */
export async function verify(serverUrl: string, email: string, otp: string): Promise<string> {
  const reply = VerifyReply.safeParse(await authCall(serverUrl, '/sign-in/email-otp', { email, otp }));
  if (!reply.success) throw new Error('The server did not return a token');
  return reply.data.token;
}

export async function signOut(serverUrl: string, token: string): Promise<void> {
  await authCall(serverUrl, '/sign-out', {}, token);
}
