import { mkdirSync, rmSync } from 'node:fs';
import { request } from 'node:http';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  ADMIN_TOKEN,
  DOMAIN,
  getLayer,
  layerOf,
  makeProject,
  ok,
  saveDraft,
  startTestServer,
  type TestServer,
} from './harness';

let t: TestServer;
beforeAll(async () => {
  t = await startTestServer({ extraOrigins: ['http://127.0.0.1:5999'] });
});
afterAll(() => t.close());

describe('origins', () => {
  it('refuses a page of another origin, preflight included', async () => {
    const foreign = { origin: 'https://evil.example' };
    const reply = await t.call(ADMIN_TOKEN, 'GET', '/me', undefined, foreign);
    expect([reply.status, reply.body.error]).toEqual([403, 'origin_not_allowed']);
    const preflight = await fetch(`${t.url}/me`, {
      method: 'OPTIONS',
      headers: { ...foreign, 'access-control-request-method': 'GET' },
    });
    expect(preflight.status).toBe(403);
    expect(preflight.headers.get('access-control-allow-origin')).toBeNull();
  });

  it.each(['tarvix://localhost', 'http://127.0.0.1:1420', 'http://127.0.0.1:5999'])(
    'admits %s',
    async (origin) => {
      const res = await fetch(`${t.url}/me`, { headers: { origin, authorization: `Bearer ${ADMIN_TOKEN}` } });
      expect(res.status).toBe(200);
      expect(res.headers.get('access-control-allow-origin')).toBe(origin);
      const preflight = await fetch(`${t.url}/me`, {
        method: 'OPTIONS',
        headers: {
          origin,
          'access-control-request-method': 'PATCH',
          'access-control-request-headers': 'authorization',
        },
      });
      expect(preflight.status).toBe(204);
      expect(preflight.headers.get('access-control-allow-headers')).toContain('authorization');
    },
  );
});

/** The server answers an oversized body before reading it all; a plain client still reads that answer. */
function rawPut(path: string, body: string): Promise<{ status: number; body: unknown }> {
  return new Promise((resolve, reject) => {
    const req = request(`${t.url}${path}`, {
      method: 'PUT',
      headers: { authorization: `Bearer ${ADMIN_TOKEN}`, 'content-type': 'application/json' },
    });
    req.on('response', (res) => {
      let text = '';
      res.on('data', (chunk) => {
        text += chunk;
      });
      res.on('end', () => resolve({ status: res.statusCode ?? 0, body: JSON.parse(text) }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

describe('replies', () => {
  it('refuses a body over the limit with 413 and stores nothing', async () => {
    const { product } = await makeProject(t, ADMIN_TOKEN, 'Big');
    const layer = layerOf(product, 'business');
    const { draftHash } = await getLayer(t, ADMIN_TOKEN, layer);
    const huge = await rawPut(
      `/layers/${layer}/draft`,
      JSON.stringify({ draftMd: 'x'.repeat(3 << 20), baseHash: draftHash }),
    );
    expect(huge).toEqual({ status: 413, body: { error: 'payload_too_large' } });
    expect((await getLayer(t, ADMIN_TOKEN, layer)).draftMd).toBe('');
    const long = await t.call(ADMIN_TOKEN, 'PUT', `/layers/${layer}/draft`, {
      draftMd: 'x'.repeat(200_001),
      baseHash: draftHash,
    });
    expect([long.status, long.body.error]).toEqual([400, 'invalid_request']);
    ok(
      await t.call(ADMIN_TOKEN, 'PUT', `/layers/${layer}/draft`, {
        draftMd: 'é'.repeat(200_000),
        baseHash: draftHash,
      }),
    );
  });

  it('answers malformed JSON and failed validation with 400 and the violations', async () => {
    const garbled = await t.call(ADMIN_TOKEN, 'POST', '/projects', '{"name": ');
    expect([garbled.status, garbled.body.error]).toEqual([400, 'invalid_json']);
    const invalid = await t.call(ADMIN_TOKEN, 'POST', '/projects', { name: '', roles: ['boss'] });
    expect(invalid.status).toBe(400);
    expect(invalid.body.violations).toEqual(
      expect.arrayContaining([
        expect.objectContaining({ path: 'name' }),
        expect.objectContaining({ path: 'roles.0' }),
      ]),
    );
  });

  it('stores nothing of a change that fails part way', async () => {
    const { projectId, product } = await makeProject(t, ADMIN_TOKEN, 'Atomic');
    const layer = layerOf(product, 'business');
    const cards = [{ title: 'ok', body: '', rank: 0 }];
    const refused = await t.call(ADMIN_TOKEN, 'POST', '/cards', {
      layerId: layer,
      runId: 'no-such-run',
      cards,
    });
    expect([refused.status, refused.body.error]).toEqual([404, 'not_found']);
    expect(ok<unknown[]>(await t.call(ADMIN_TOKEN, 'GET', `/cards?layerId=${layer}`))).toEqual([]);
    const { id: runId } = ok<{ id: string }>(
      await t.call(ADMIN_TOKEN, 'POST', '/runs', {
        projectId,
        kind: 'shape_layer',
        layerId: layer,
        harness: 'x',
      }),
    );
    ok(await t.call(ADMIN_TOKEN, 'POST', '/cards', { layerId: layer, runId, cards: [...cards, ...cards] }));
    const [first] = ok<{ id: string }[]>(await t.call(ADMIN_TOKEN, 'GET', `/cards?layerId=${layer}`));
    ok(await t.call(ADMIN_TOKEN, 'POST', `/cards/${first?.id}/dismiss`));
    const all = ok<{ id: string; status: string }[]>(
      await t.call(ADMIN_TOKEN, 'GET', `/cards?layerId=${layer}`),
    );
    const applied = await t.call(ADMIN_TOKEN, 'POST', '/cards/applied', {
      cardIds: all.map((c) => c.id).reverse(),
      runId,
    });
    expect(applied.body.error).toBe('card_closed');
    const after = ok<{ status: string }[]>(await t.call(ADMIN_TOKEN, 'GET', `/cards?layerId=${layer}`));
    expect(after.map((c) => c.status)).toEqual(['dismissed', 'open']);
  });
});

describe('mail', () => {
  it('refuses with email_failed and keeps nothing when a message cannot be sent', async () => {
    const outbox = join(t.dataDir, 'outbox.log');
    rmSync(outbox, { force: true });
    mkdirSync(outbox);
    try {
      const invite = await t.call(ADMIN_TOKEN, 'POST', '/users', { email: `unsent@${DOMAIN}` });
      expect([invite.status, invite.body.error]).toEqual([502, 'email_failed']);
      const code = await t.call(null, 'POST', '/api/auth/email-otp/send-verification-otp', {
        email: `unsent@${DOMAIN}`,
      });
      expect([code.status, code.body.code]).toEqual([502, 'email_failed']);
    } finally {
      rmSync(outbox, { recursive: true });
    }
    const users = ok<{ email: string }[]>(await t.call(ADMIN_TOKEN, 'GET', '/users'));
    expect(users.map((u) => u.email)).not.toContain(`unsent@${DOMAIN}`);
  });
});

describe('restart', () => {
  it('keeps accounts, tokens and shaping data', async () => {
    const token = await t.signIn(`keeper@${DOMAIN}`);
    ok(await t.call(token, 'PATCH', '/me', { name: 'Keeper' }));
    const { projectId, product } = await makeProject(t, token, 'Durable');
    const layer = layerOf(product, 'ux');
    await saveDraft(t, token, layer, '# kept');
    await t.restart();
    expect(ok(await t.call(token, 'GET', '/me'))).toMatchObject({ name: 'Keeper' });
    expect(ok(await t.call(token, 'GET', `/projects/${projectId}`))).toMatchObject({ name: 'Durable' });
    expect((await getLayer(t, token, layer)).draftMd).toBe('# kept');
    ok(await t.call(ADMIN_TOKEN, 'GET', '/me'));
  });
});
