import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  ADMIN_TOKEN,
  DOMAIN,
  layerOf,
  makeProject,
  type NodeReply,
  ok,
  startTestServer,
  type TestServer,
  userId,
} from './harness';

type Role = 'projectAdmin' | 'member' | 'outsider' | 'orgAdmin' | 'anonymous';

let t: TestServer;
const tokens = {} as Record<Role, string | null>;
let projectId: string;
let product: NodeReply;
let memberId: string;
let cardId: string;

beforeAll(async () => {
  t = await startTestServer();
  tokens.projectAdmin = await t.signIn(`lead@${DOMAIN}`);
  tokens.member = await t.signIn(`member@${DOMAIN}`);
  tokens.outsider = await t.signIn(`outsider@${DOMAIN}`);
  tokens.orgAdmin = ADMIN_TOKEN;
  tokens.anonymous = null;
  ({ projectId, product } = await makeProject(t, tokens.projectAdmin));
  ok(
    await t.call(tokens.projectAdmin, 'POST', `/projects/${projectId}/members`, {
      email: `member@${DOMAIN}`,
      roles: ['dev'],
    }),
  );
  memberId = await userId(t, tokens.member);
  const layer = layerOf(product, 'business');
  ok(
    await t.call(tokens.projectAdmin, 'PUT', `/layers/${layer}/owner`, {
      ownerId: await userId(t, tokens.projectAdmin),
    }),
  );
  ok(
    await t.call(tokens.projectAdmin, 'POST', '/cards', {
      layerId: layer,
      cards: [{ title: 'Q', body: '', rank: 0 }],
    }),
  );
  cardId =
    ok<{ id: string }[]>(await t.call(tokens.projectAdmin, 'GET', `/cards?layerId=${layer}`))[0]?.id ?? '';
});
afterAll(() => t.close());

interface Case {
  name: string;
  method: string;
  path: () => string;
  body?: (role: Role) => unknown;
  expect: Partial<Record<Role, number | string>>;
}

// A number is the expected success status; a string is the expected refusal code.
const cases: Case[] = [
  {
    name: 'read the project',
    method: 'GET',
    path: () => `/projects/${projectId}`,
    expect: {
      projectAdmin: 200,
      member: 200,
      outsider: 'not_a_member',
      orgAdmin: 'not_a_member',
      anonymous: 'unauthorized',
    },
  },
  {
    name: 'list the nodes',
    method: 'GET',
    path: () => `/nodes?projectId=${projectId}`,
    expect: { projectAdmin: 200, member: 200, outsider: 'not_a_member', anonymous: 'unauthorized' },
  },
  {
    name: 'add a member',
    method: 'POST',
    path: () => `/projects/${projectId}/members`,
    body: (role) => ({ email: `new-${role.toLowerCase()}@${DOMAIN}`, roles: ['po'] }),
    expect: { projectAdmin: 201, member: 'project_admin_only', outsider: 'not_a_member', orgAdmin: 201 },
  },
  {
    name: 'add someone of another organisation',
    method: 'POST',
    path: () => `/projects/${projectId}/members`,
    body: () => ({ email: 'x@other.test', roles: ['po'] }),
    expect: { projectAdmin: 'outside_tenant' },
  },
  {
    name: 'change a member',
    method: 'PATCH',
    path: () => `/projects/${projectId}/members/${memberId}`,
    body: () => ({ roles: ['dev', 'po'] }),
    expect: { member: 'project_admin_only', outsider: 'not_a_member', projectAdmin: 200 },
  },
  {
    name: 'list the organisation’s users',
    method: 'GET',
    path: () => '/users',
    expect: { orgAdmin: 200, projectAdmin: 'admin_only', member: 'admin_only' },
  },
  {
    name: 'invite a user',
    method: 'POST',
    path: () => '/users',
    body: () => ({ email: `invitee@${DOMAIN}` }),
    expect: { member: 'admin_only', orgAdmin: 201 },
  },
  {
    name: 'list other projects',
    method: 'GET',
    path: () => '/projects/others',
    expect: { orgAdmin: 200, projectAdmin: 'admin_only' },
  },
  {
    name: 'list colleagues',
    method: 'GET',
    path: () => '/tenant/users',
    expect: { outsider: 200, member: 200, anonymous: 'unauthorized' },
  },
  {
    name: 'read a layer',
    method: 'GET',
    path: () => `/layers/${layerOf(product, 'business')}`,
    expect: { member: 200, outsider: 'not_a_member' },
  },
  {
    name: 'save an owned layer',
    method: 'PUT',
    path: () => `/layers/${layerOf(product, 'business')}/draft`,
    body: () => ({ draftMd: 'x', baseHash: 'whatever' }),
    expect: { member: 'not_owner', outsider: 'not_a_member', projectAdmin: 'stale_draft' },
  },
  {
    name: 'answer a card',
    method: 'POST',
    path: () => `/cards/${cardId}/answer`,
    body: () => ({ body: 'An answer' }),
    expect: { member: 201, outsider: 'not_a_member' },
  },
  {
    name: 'read a record that does not exist',
    method: 'GET',
    path: () => '/cards/missing',
    expect: { member: 'not_found' },
  },
  {
    name: 'an unknown path',
    method: 'GET',
    path: () => '/nothing/here',
    expect: { member: 'not_found' },
  },
];

const STATUS: Record<string, number> = {
  unauthorized: 401,
  not_found: 404,
  not_a_member: 403,
  project_admin_only: 403,
  admin_only: 403,
  not_owner: 403,
  outside_tenant: 403,
  stale_draft: 409,
};

const rows = cases.flatMap((c) =>
  Object.entries(c.expect).map(([role, expected]) => ({ ...c, role: role as Role, expected })),
);

describe('endpoint × role', () => {
  it.each(rows)('$name as $role → $expected', async ({ method, path, body, role, expected }) => {
    const reply = await t.call(tokens[role], method, path(), body?.(role));
    if (typeof expected === 'number') {
      expect(reply.status).toBe(expected);
    } else {
      expect({ status: reply.status, error: reply.body.error }).toEqual({
        status: STATUS[expected],
        error: expected,
      });
    }
  });
});

describe('member rules', () => {
  it('keeps a last admin and a last member, and lets an admin of two step down', async () => {
    const lead = tokens.projectAdmin ?? '';
    const leadId = await userId(t, lead);
    const { projectId: solo } = await makeProject(t, lead, 'Solo');
    expect((await t.call(lead, 'DELETE', `/projects/${solo}/members/${leadId}`)).body.error).toBe(
      'last_member',
    );
    ok(
      await t.call(lead, 'POST', `/projects/${solo}/members`, { email: `member@${DOMAIN}`, roles: ['dev'] }),
    );
    expect(
      (await t.call(lead, 'PATCH', `/projects/${solo}/members/${leadId}`, { isAdmin: false })).body.error,
    ).toBe('last_admin');
    expect((await t.call(lead, 'DELETE', `/projects/${solo}/members/${leadId}`)).body.error).toBe(
      'last_admin',
    );
    ok(await t.call(lead, 'PATCH', `/projects/${solo}/members/${memberId}`, { isAdmin: true }));
    ok(await t.call(lead, 'PATCH', `/projects/${solo}/members/${leadId}`, { isAdmin: false }));
    ok(await t.call(lead, 'DELETE', `/projects/${solo}/members/${leadId}`));
    expect((await t.call(lead, 'GET', `/projects/${solo}`)).body.error).toBe('not_a_member');
  });

  it('invites unknown colleagues and adds known ones; the organisation admin joins other projects', async () => {
    const lead = tokens.projectAdmin ?? '';
    const { projectId: p } = await makeProject(t, lead, 'Invites');
    const invited = ok(
      await t.call(lead, 'POST', `/projects/${p}/members`, {
        email: `Fresh@${DOMAIN}`,
        name: ' Fresh ',
        roles: ['po'],
      }),
    );
    expect(invited).toMatchObject({ invited: true, email: `fresh@${DOMAIN}`, name: 'Fresh' });
    const added = ok(
      await t.call(lead, 'POST', `/projects/${p}/members`, { email: `member@${DOMAIN}`, roles: ['dev'] }),
    );
    expect(added).toMatchObject({ invited: false, email: `member@${DOMAIN}` });
    const others = ok<{ id: string }[]>(await t.call(ADMIN_TOKEN, 'GET', '/projects/others'));
    expect(others.map((o) => o.id)).toContain(p);
    expect(ok(await t.call(ADMIN_TOKEN, 'POST', `/projects/${p}/join`, {}))).toEqual({ id: p });
    const mine = ok<{ id: string; roles: string[]; isAdmin: boolean }[]>(
      await t.call(ADMIN_TOKEN, 'GET', '/projects'),
    );
    expect(mine.find((m) => m.id === p)).toMatchObject({ roles: ['po'], isAdmin: true });
  });

  it('keeps organisation admins from changing their own account and from reaching deactivated users', async () => {
    const me = await userId(t, ADMIN_TOKEN);
    expect((await t.call(ADMIN_TOKEN, 'PATCH', `/users/${me}`, { isAdmin: false })).body.error).toBe(
      'cannot_change_self',
    );
    const victim = await t.signIn(`victim@${DOMAIN}`);
    const victimId = await userId(t, victim);
    ok(await t.call(ADMIN_TOKEN, 'PATCH', `/users/${victimId}`, { disabled: true }));
    const lead = tokens.projectAdmin ?? '';
    const add = await t.call(lead, 'POST', `/projects/${projectId}/members`, {
      email: `victim@${DOMAIN}`,
      roles: ['po'],
    });
    expect(add.body.error).toBe('user_disabled');
    expect((await t.call(ADMIN_TOKEN, 'POST', '/users', { email: `victim@${DOMAIN}` })).body.error).toBe(
      'user_disabled',
    );
    const users = ok<{ id: string; disabled: boolean }[]>(await t.call(ADMIN_TOKEN, 'GET', '/users'));
    expect(users.find((u) => u.id === victimId)?.disabled).toBe(true);
  });
});
