import { readFile } from 'node:fs/promises';
import { join } from 'node:path';

// What global-setup started, as the flows see it.
export interface E2eEnv {
  ui: string;
  cloud: string;
  cloudData: string;
  adminToken: string;
}

function need(name: string): string {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the flows through playwright with global-setup.ts`);
  return value;
}

export function e2eEnv(): E2eEnv {
  return {
    ui: need('TARVIX_E2E_UI'),
    cloud: need('TARVIX_E2E_CLOUD'),
    cloudData: need('TARVIX_E2E_CLOUD_DATA'),
    adminToken: need('TARVIX_E2E_ADMIN_TOKEN'),
  };
}

// The development server "mails" codes to DIR/outbox.log; the latest line for
// the address holds the code.
export async function latestCode(cloudData: string, email: string): Promise<string | null> {
  const text = await readFile(join(cloudData, 'outbox.log'), 'utf8').catch(() => '');
  const lines = text.split('\n').filter((line) => line.includes(`to=${email.toLowerCase()}`));
  const match = /\b(\d{6})\b/.exec(lines.at(-1)?.replace(/^\S+/, '') ?? '');
  return match?.[1] ?? null;
}

export async function adminMe(env: E2eEnv): Promise<{ tenant: { name: string; domain: string } }> {
  const reply = await fetch(`${env.cloud}/me`, { headers: { authorization: `Bearer ${env.adminToken}` } });
  if (!reply.ok) throw new Error(`GET /me with the admin token answered ${reply.status}`);
  return (await reply.json()) as { tenant: { name: string; domain: string } };
}

async function post(env: E2eEnv, path: string, body: unknown, token?: string): Promise<unknown> {
  const reply = await fetch(`${env.cloud}${path}`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', ...(token ? { authorization: `Bearer ${token}` } : {}) },
    body: JSON.stringify(body),
  });
  if (!reply.ok) throw new Error(`POST ${path} answered ${reply.status}: ${await reply.text()}`);
  return reply.json();
}

// Signs in through the e-mailed code, as the UI would, and gives the session token.
export async function sessionToken(env: E2eEnv, email: string): Promise<string> {
  await post(env, '/api/auth/email-otp/send-verification-otp', { email, type: 'sign-in' });
  const code = await latestCode(env.cloudData, email);
  if (!code) throw new Error(`no sign-in code for ${email} in the outbox`);
  const { token } = (await post(env, '/api/auth/sign-in/email-otp', { email, otp: code })) as {
    token: string;
  };
  return token;
}

export async function createProjectAs(env: E2eEnv, token: string, name: string): Promise<string> {
  const { id } = (await post(env, '/projects', { name, roles: ['po'], repoUrl: null }, token)) as {
    id: string;
  };
  return id;
}
