import { renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { removeStore, storeKeys } from '../cache/localStore';
import { writeAgentModel } from '../model/agentModel';
import { deadUrl, type Loopback, reply, startLoopback } from '../testing/loopback';
import {
  ApiError,
  ApiProvider,
  addMember,
  buildUrl,
  checkHealth,
  createHostClient,
  createPlainHostClient,
  createServerClient,
  expectJson,
  getMe,
  HOST_URL,
  inviteUser,
  listThreads,
  plainHostApi,
  resolveServerUrl,
  sendCode,
  signOut,
  useApi,
  usePlainHostApi,
  verify,
} from './index';

describe('buildUrl', () => {
  it.each([
    ['http://h/', '/me', {}, {}, 'http://h/me'],
    [
      'http://h///',
      '/projects/:id/members/:userId',
      { id: 'p1', userId: 'u2' },
      {},
      'http://h/projects/p1/members/u2',
    ],
    ['http://h', '/nodes/:id', { id: 'a/b?c' }, {}, 'http://h/nodes/a%2Fb%3Fc'],
    ['http://h', '/runs', {}, { projectId: 'p', layerId: undefined, x: null }, 'http://h/runs?projectId=p'],
    ['http://h', '/x', {}, { ids: ['a', 'b c'], n: 2, f: true }, 'http://h/x?ids=a&ids=b+c&n=2&f=true'],
    ['http://h', '/x', {}, { q: 'ä&=' }, 'http://h/x?q=%C3%A4%26%3D'],
  ])('%s + %s', (base, path, params, query, url) => {
    expect(buildUrl(base, path, params, query)).toBe(url);
  });

  it('refuses a path parameter that was not given', () => {
    expect(() => buildUrl('http://h', '/nodes/:id')).toThrow(/:id/);
  });
});

describe('the clients on loopback', () => {
  let server: Loopback;
  let answer: (url: string) => [number, unknown] = () => [200, {}];
  beforeAll(async () => {
    server = await startLoopback((request, res) => {
      const [status, body] = answer(request.url);
      reply(res, status, body);
    });
  });
  afterAll(() => server.close());
  afterEach(() => {
    server.received.length = 0;
    answer = () => [200, {}];
    removeStore(storeKeys.agentModel);
  });

  it('sends the bearer token, JSON bodies and no body on GET', async () => {
    const api = createServerClient({ serverUrl: `${server.url}/`, token: 'tok' });
    await expectJson(api.send('POST', '/projects/:id/join', { params: { id: 'p 1' }, body: {} }));
    await expectJson(api.send('GET', '/me'));
    const [post, get] = server.received;
    expect(post).toMatchObject({ method: 'POST', url: '/projects/p%201/join', body: '{}' });
    expect(post?.headers['content-type']).toBe('application/json');
    expect(post?.headers.authorization).toBe('Bearer tok');
    expect(get).toMatchObject({ method: 'GET', url: '/me', body: '' });
    expect(get?.headers['content-type']).toBeUndefined();
  });

  it('carries the server and the model read at the moment of sending', async () => {
    const hostApi = createHostClient({ serverUrl: 'https://cloud.example', token: 't' }, server.url);
    await hostApi.send('GET', '/projects/:projectId/map', { params: { projectId: 'p' } });
    writeAgentModel('opus');
    await hostApi.send('POST', '/runs', { body: { kind: 'shape_layer' } });
    const models = server.received.map((r) => r.headers['x-tarvix-model']);
    expect(models).toEqual(['sonnet', 'opus']);
    expect(server.received[1]?.headers).toMatchObject({
      authorization: 'Bearer t',
      'x-tarvix-server': 'https://cloud.example',
    });
  });

  it('sends no credentials from the plain host client', async () => {
    await createPlainHostClient(server.url).send('GET', '/health');
    expect(server.received[0]?.headers.authorization).toBeUndefined();
    expect(server.received[0]?.headers['x-tarvix-model']).toBeUndefined();
  });

  it('checks replies at the boundary and keeps extra fields', async () => {
    answer = () => [
      200,
      { id: 'u', name: '', isAdmin: true, tenant: { name: 'Acme', domain: 'acme.io' }, x: 1 },
    ];
    const api = createServerClient({ serverUrl: server.url, token: 't' });
    expect(await getMe(api)).toMatchObject({ name: '', x: 1 });
    answer = () => [200, { id: 'u' }];
    await expect(getMe(api)).rejects.toThrow(/Unexpected reply from the cloud server/);
  });

  it('leaves a blank name out of invitations', async () => {
    answer = () => [200, { email: 'bo@acme.io', invited: true, name: '' }];
    const api = createServerClient({ serverUrl: server.url, token: 't' });
    await inviteUser(api, { email: 'bo@acme.io', name: '  ' });
    await addMember(api, 'p', { email: 'bo@acme.io', name: 'Bo', roles: ['dev'] });
    expect(server.received.map((r) => JSON.parse(r.body))).toEqual([
      { email: 'bo@acme.io' },
      { email: 'bo@acme.io', name: 'Bo', roles: ['dev'] },
    ]);
  });

  it('sends the query fields in order', async () => {
    answer = () => [200, []];
    const api = createServerClient({ serverUrl: server.url, token: 't' });
    await listThreads(api, { projectId: 'p', targetType: 'layer', targetId: 'l' });
    expect(server.received[0]?.url).toBe('/threads?projectId=p&targetType=layer&targetId=l');
  });

  it.each([
    [[404, 'Not Found'], 404, {}, 'HTTP 404'],
    [[409, { error: 'stale_draft' }], 409, { error: 'stale_draft' }, 'stale_draft'],
    [[502, ''], 502, {}, 'HTTP 502'],
    [[400, [1, 2]], 400, {}, 'HTTP 400'],
  ] as const)('expectJson turns %j into an ApiError', async (given, status, body, text) => {
    answer = () => [given[0], given[1]];
    const failure = await expectJson(createPlainHostClient(server.url).send('GET', '/x')).catch((e) => e);
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ status, body, message: text });
  });

  it('fails a 2xx reply that is not JSON with the parser error', async () => {
    answer = () => [200, 'not json'];
    const failure = await expectJson(createPlainHostClient(server.url).send('GET', '/x')).catch((e) => e);
    expect(failure).toBeInstanceOf(SyntaxError);
  });

  it.each([
    [200, true],
    [204, true],
    [503, false],
  ])('health with status %i is %s', async (status, healthy) => {
    answer = () => [status, status === 204 ? '' : {}];
    expect(await checkHealth(createPlainHostClient(server.url))).toBe(healthy);
  });
});

describe('unreachable services', () => {
  it('fail with status 0 and the client code', async () => {
    const url = await deadUrl();
    const credentials = { serverUrl: url, token: 't' };
    const failures = await Promise.all(
      [createServerClient(credentials), createHostClient(credentials, url), createPlainHostClient(url)].map(
        (c) => expectJson(c.send('GET', '/me')).catch((e: unknown) => e),
      ),
    );
    expect(failures.map((f) => (f instanceof ApiError ? [f.status, f.body] : f))).toEqual([
      [0, { error: 'server_unreachable' }],
      [0, { error: 'host_unreachable' }],
      [0, { error: 'host_unreachable' }],
    ]);
    expect(await checkHealth(createPlainHostClient(url))).toBe(false);
    await expect(sendCode(url, 'a@b.io')).rejects.toMatchObject({
      status: 0,
      body: { error: 'server_unreachable' },
    });
  });
});

describe('sign-in calls', () => {
  let server: Loopback;
  let answer: [number, unknown] = [200, {}];
  beforeAll(async () => {
    server = await startLoopback((_, res) => reply(res, answer[0], answer[1]));
  });
  afterAll(() => server.close());
  afterEach(() => {
    server.received.length = 0;
  });

  it.each([
    ['429 whatever the body', 429, { code: 'INVALID_OTP' }, { error: 'too_many_requests' }],
    ['an upper-case code', 400, { code: 'INVALID_OTP', message: 'Invalid OTP' }, { error: 'invalid_otp' }],
    ['a message only', 403, { message: 'Nope' }, { error: 'Nope' }],
    ['neither', 400, { other: 1 }, {}],
    ['no JSON at all', 500, 'boom', {}],
  ])('maps a refusal with %s', async (_, status, body, expected) => {
    answer = [status, body];
    const failure = await verify(server.url, 'a@b.io', '123456').catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ status, body: expected });
    if (Object.keys(expected).length === 0) expect((failure as Error).message).toBe(`HTTP ${status}`);
  });

  it('posts the documented bodies and reads the token', async () => {
    answer = [200, { token: 'sess' }];
    await sendCode(`${server.url}/`, 'a@b.io');
    expect(await verify(server.url, 'a@b.io', '123456')).toBe('sess');
    await signOut(server.url, 'sess');
    expect(server.received.map((r) => [r.url, JSON.parse(r.body), r.headers.authorization])).toEqual([
      ['/api/auth/email-otp/send-verification-otp', { email: 'a@b.io', type: 'sign-in' }, undefined],
      ['/api/auth/sign-in/email-otp', { email: 'a@b.io', otp: '123456' }, undefined],
      ['/api/auth/sign-out', {}, 'Bearer sess'],
    ]);
    expect(server.received[0]?.headers['content-type']).toBe('application/json');
  });
});

describe('useApi', () => {
  it('refuses to run outside ApiProvider', () => {
    expect(() => renderHook(() => useApi())).toThrow('useApi outside ApiProvider');
  });

  it.each([
    ['the fixed local host by default', undefined, HOST_URL],
    ['a stand-in host when given one', 'http://127.0.0.1:9999', 'http://127.0.0.1:9999'],
  ])('talks to %s', (_, hostUrl, base) => {
    const wrapper = ({ children }: { children: ReactNode }) => (
      <ApiProvider credentials={{ serverUrl: 'http://cloud', token: 't' }} hostUrl={hostUrl}>
        {children}
      </ApiProvider>
    );
    const { result } = renderHook(() => ({ api: useApi(), plain: usePlainHostApi() }), { wrapper });
    expect(result.current.api.hostApi.baseUrl).toBe(base);
    expect(result.current.plain.baseUrl).toBe(base);
    if (hostUrl === undefined) expect(result.current.plain).toBe(plainHostApi);
  });
});

describe('server URL override', () => {
  const configured = 'https://cloud.tarvix.example';
  it.each([
    ['the shell ignores it', true, 'http://127.0.0.1:9', null, configured, undefined],
    [
      'a loopback query wins and is kept',
      false,
      'http://127.0.0.1:4000/',
      'http://localhost:1',
      'http://127.0.0.1:4000',
      'http://127.0.0.1:4000',
    ],
    [
      'a stored loopback URL applies',
      false,
      null,
      'http://localhost:5000',
      'http://localhost:5000',
      undefined,
    ],
    ['a remote query is refused', false, 'https://evil.example', null, configured, undefined],
    ['an empty query forgets the stored one', false, '', 'http://127.0.0.1:1', configured, null],
    ['a non-http scheme is refused', false, 'file://127.0.0.1/x', null, configured, undefined],
  ])('%s', (_, insideShell, query, stored, url, store) => {
    expect(resolveServerUrl({ configured, insideShell, query, stored })).toEqual({ url, store });
  });
});
