import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { ADMIN_TOKEN, DOMAIN, ok, startTestServer, type TestServer } from './harness';

let t: TestServer;
beforeAll(async () => {
  t = await startTestServer();
});
afterAll(() => t.close());

const send = (email: string) =>
  t.call(null, 'POST', '/api/auth/email-otp/send-verification-otp', { email, type: 'sign-in' });
const verify = (email: string, otp: string) =>
  t.call(null, 'POST', '/api/auth/sign-in/email-otp', { email, otp });
const wrong = (code: string) => String((Number(code) + 1) % 1_000_000).padStart(6, '0');

describe('sign-in', () => {
  it('creates a user of a known domain at first sign-in, with an empty name', async () => {
    const token = await t.signIn(`New.Person@${DOMAIN}`);
    expect(token.startsWith('tvx_')).toBe(false);
    const me = ok(await t.call(token, 'GET', '/me'));
    expect(me).toMatchObject({
      name: '',
      email: `new.person@${DOMAIN}`,
      isAdmin: false,
      tenant: { domain: DOMAIN },
    });
  });

  it('refuses a domain without an organisation', async () => {
    const reply = await send('someone@elsewhere.test');
    expect(reply.status).toBe(403);
    expect(reply.body.code).toBe('signup_closed');
  });

  it('refuses a wrong code, then too many attempts, and keeps the code unusable after', async () => {
    const email = `tries@${DOMAIN}`;
    ok(await send(email));
    const code = t.lastCode(email);
    for (let i = 0; i < 4; i++) {
      const reply = await verify(email, wrong(code));
      expect([reply.status, reply.body.code]).toEqual([400, 'invalid_otp']);
    }
    expect((await verify(email, wrong(code))).body.code).toBe('too_many_attempts');
    const late = await verify(email, code);
    expect([late.status, late.body.code]).toEqual([400, 'too_many_attempts']);
  });

  it('refuses an expired code', async () => {
    const email = `late@${DOMAIN}`;
    ok(await send(email));
    const code = t.lastCode(email);
    t.server.services.db
      .prepare("UPDATE otp_codes SET expires_at = '2000-01-01T00:00:00.000Z' WHERE email = ?")
      .run(email);
    expect((await verify(email, code)).body.code).toBe('otp_expired');
  });

  it('answers 429 when codes are asked for too fast, and only the newest code counts', async () => {
    const email = `fast@${DOMAIN}`;
    ok(await send(email));
    const first = t.lastCode(email);
    ok(await send(email));
    ok(await send(email));
    const limited = await send(email);
    expect(limited.status).toBe(429);
    const newest = t.lastCode(email);
    if (newest !== first) expect((await verify(email, first)).body.code).toBe('invalid_otp');
    expect(ok(await verify(email, newest))).toHaveProperty('token');
  });

  it('withdraws a session token at sign-out; later calls get 401', async () => {
    const token = await t.signIn(`leaver@${DOMAIN}`);
    ok(await t.call(token, 'POST', '/api/auth/sign-out', {}));
    expect((await t.call(token, 'GET', '/me')).status).toBe(401);
    expect((await t.call(token, 'POST', '/api/auth/sign-out', {})).status).toBe(401);
  });

  it('keeps access tokens through sign-out and refuses unknown ones', async () => {
    ok(await t.call(ADMIN_TOKEN, 'POST', '/api/auth/sign-out', {}));
    ok(await t.call(ADMIN_TOKEN, 'GET', '/me'));
    expect((await t.call('tvx_nope', 'GET', '/me')).body).toEqual({ error: 'unauthorized' });
    expect((await t.call(null, 'GET', '/projects')).status).toBe(401);
  });

  it('refuses every token of a deactivated user, and lets them back after reactivation', async () => {
    const email = `gone@${DOMAIN}`;
    const token = await t.signIn(email);
    const me = ok<{ id: string }>(await t.call(token, 'GET', '/me'));
    ok(await t.call(ADMIN_TOKEN, 'PATCH', `/users/${me.id}`, { disabled: true }));
    expect((await t.call(token, 'GET', '/me')).status).toBe(401);
    expect((await send(email)).body.code).toBe('user_disabled');
    ok(await t.call(ADMIN_TOKEN, 'PATCH', `/users/${me.id}`, { disabled: false }));
    expect((await t.call(token, 'GET', '/me')).status).toBe(401);
    ok(await t.call(await t.signIn(email), 'GET', '/me'));
  });

  it('answers malformed requests with 400 and the violations', async () => {
    const bad = await t.call(null, 'POST', '/api/auth/sign-in/email-otp', {
      email: 'not-an-email',
      otp: '12',
    });
    expect(bad.status).toBe(400);
    expect(bad.body.code).toBe('invalid_request');
    expect(bad.body.violations).toEqual(
      expect.arrayContaining([
        expect.objectContaining({ path: 'email' }),
        expect.objectContaining({ path: 'otp' }),
      ]),
    );
    const garbled = await t.call(null, 'POST', '/api/auth/sign-in/email-otp', '{"email":');
    expect([garbled.status, garbled.body.error]).toEqual([400, 'invalid_json']);
  });
});
