import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { ADMIN_TOKEN, layerOf, makeProject, ok, startTestServer, type TestServer } from './harness';

let t: TestServer;
let projectId: string;
let layerId: string;

beforeAll(async () => {
  t = await startTestServer();
  const made = await makeProject(t, ADMIN_TOKEN, 'Solo');
  projectId = made.projectId;
  layerId = layerOf(made.product, 'business');
});
afterAll(() => t.close());

describe('bad input gets a clear refusal and changes nothing', () => {
  const rows: {
    name: string;
    method: string;
    path: () => string;
    body?: unknown;
    status: number;
    error: string;
  }[] = [
    {
      name: 'removing someone who is not a member',
      method: 'DELETE',
      path: () => `/projects/${projectId}/members/nobody`,
      status: 404,
      error: 'not_found',
    },
    {
      name: 'changing someone who is not a member',
      method: 'PATCH',
      path: () => `/projects/${projectId}/members/nobody`,
      body: { isAdmin: false },
      status: 404,
      error: 'not_found',
    },
    {
      name: 'a thread on a record that does not exist',
      method: 'POST',
      path: () => '/threads',
      body: () => ({ projectId, targetType: 'layer', targetId: 'nope', body: 'x' }),
      status: 404,
      error: 'not_found',
    },
    {
      name: 'a run on a layer that does not exist',
      method: 'POST',
      path: () => '/runs',
      body: () => ({ projectId, kind: 'shape_layer', layerId: 'nope', harness: 'x' }),
      status: 404,
      error: 'not_found',
    },
    {
      name: 'a proposal naming a run that does not exist',
      method: 'POST',
      path: () => '/proposals',
      body: () => ({ layerId, baseHash: 'h', proposedMd: 'x', runId: 'nope' }),
      status: 404,
      error: 'not_found',
    },
    {
      name: 'a malformed id',
      method: 'GET',
      path: () => '/layers/%E0%A4%A',
      status: 404,
      error: 'not_found',
    },
    {
      name: 'an unknown status',
      method: 'PATCH',
      path: () => `/sessions/x`,
      body: { status: 'paused' },
      status: 404,
      error: 'not_found',
    },
    {
      name: 'an unknown target type',
      method: 'GET',
      path: () => `/threads?projectId=${projectId}&targetType=folder&targetId=x`,
      status: 400,
      error: 'invalid_request',
    },
    {
      name: 'a list where a record belongs',
      method: 'PUT',
      path: () => `/layers/${layerId}/draft`,
      body: [1, 2],
      status: 400,
      error: 'invalid_request',
    },
    {
      name: 'a body over the limit',
      method: 'PUT',
      path: () => `/layers/${layerId}/draft`,
      body: { draftMd: 'x'.repeat(3_000_000), baseHash: 'h' },
      status: 413,
      error: 'payload_too_large',
    },
    {
      name: 'a text where a flag belongs',
      method: 'POST',
      path: () => `/layers/${layerId}/sign-off`,
      body: { force: 'yes' },
      status: 400,
      error: 'invalid_request',
    },
  ];

  it.each(rows)('$name → $status $error', async ({ method, path, body, status, error }) => {
    const before = ok<unknown>(await t.call(ADMIN_TOKEN, 'GET', `/projects/${projectId}`));
    const sent = typeof body === 'function' ? (body as () => unknown)() : body;
    const reply = await t.call(ADMIN_TOKEN, method, path(), sent);
    expect([reply.status, reply.body.error]).toEqual([status, error]);
    expect(ok<unknown>(await t.call(ADMIN_TOKEN, 'GET', `/projects/${projectId}`))).toEqual(before);
    expect(ok<unknown[]>(await t.call(ADMIN_TOKEN, 'GET', `/runs?projectId=${projectId}`))).toEqual([]);
  });
});
