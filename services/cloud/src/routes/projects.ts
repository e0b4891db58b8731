import { randomUUID } from 'node:crypto';
import { AddMemberBody, JoinProjectBody, NewProjectBody, UpdateMemberBody } from '@tarvix/client/model';
import { Hono } from 'hono';
import { membership, projectInTenant, projectOfMember } from '../access';
import { emailDomain } from '../auth/otp';
import { insertUser, tenantById, userByEmail } from '../auth/users';
import { type Caller, change, type Services } from '../context';
import { readBody } from '../http/body';
import type { AppEnv } from '../http/env';
import { conflict, forbidden, notFound } from '../http/errors';
import { checkAddMember, checkRemoveMember, checkUpdateMember, type MemberFacts } from '../rules/members';
import { insertMember, listMembers, memberCounts } from '../store/members';
import { insertNode, slugFromTitle } from '../store/nodes';

function memberFacts(services: Services, caller: Caller, projectId: string): MemberFacts {
  const own = membership(services, projectId, caller.id);
  if (!own && !caller.isAdmin) throw forbidden('not_a_member');
  return {
    callerOrgAdmin: caller.isAdmin,
    callerProjectAdmin: own?.is_admin === 1,
    ...memberCounts(services, projectId),
  };
}

function refuseIf(code: string | null): void {
  if (code === null) return;
  throw code === 'project_admin_only' ? forbidden(code) : conflict(code);
}

export function projectRoutes(services: Services): Hono<AppEnv> {
  const app = new Hono<AppEnv>();

  app.get('/projects', (c) => {
    const caller = c.get('caller');
    const rows = services.sql
      .get(
        `SELECT p.id, p.name, m.roles, m.is_admin FROM members m JOIN projects p ON p.id = m.project_id
          WHERE m.user_id = ? ORDER BY p.name, p.rowid`,
      )
      .all(caller.id) as { id: string; name: string; roles: string; is_admin: number }[];
    return c.json(
      rows.map((r) => ({
        id: r.id,
        name: r.name,
        roles: JSON.parse(r.roles) as string[],
        isAdmin: r.is_admin === 1,
      })),
    );
  });

  app.post('/projects', async (c) => {
    const caller = c.get('caller');
    const body = await readBody(c, NewProjectBody);
    const id = change(services, (notices) => {
      const projectId = randomUUID();
      services.sql
        .get('INSERT INTO projects (id, tenant_id, name, repo_url, created_at) VALUES (?, ?, ?, ?, ?)')
        .run(projectId, caller.tenantId, body.name, body.repoUrl, services.now().toISOString());
      insertMember(services, { projectId, userId: caller.id, roles: body.roles, isAdmin: true });
      const productId = insertNode(services, {
        projectId,
        parentId: null,
        kind: 'product',
        slug: slugFromTitle(body.name),
        title: body.name,
      });
      notices.add(projectId, { entity: 'project', id: projectId });
      notices.add(projectId, { entity: 'node', id: productId });
      return projectId;
    });
    return c.json({ id }, 201);
  });

  app.get('/projects/others', (c) => {
    const caller = c.get('caller');
    if (!caller.isAdmin) throw forbidden('admin_only');
    const rows = services.sql
      .get(
        `SELECT id, name FROM projects p WHERE tenant_id = ?
            AND NOT EXISTS (SELECT 1 FROM members m WHERE m.project_id = p.id AND m.user_id = ?)
          ORDER BY name, rowid`,
      )
      .all(caller.tenantId, caller.id);
    return c.json(rows);
  });

  app.post('/projects/:id/join', async (c) => {
    const caller = c.get('caller');
    const body = await readBody(c, JoinProjectBody);
    if (!caller.isAdmin) throw forbidden('admin_only');
    const project = projectInTenant(services, caller, c.req.param('id'));
    change(services, (notices) => {
      if (membership(services, project.id, caller.id)) return;
      insertMember(services, { projectId: project.id, userId: caller.id, roles: body.roles, isAdmin: true });
      notices.add(project.id, { entity: 'member', id: caller.id });
    });
    return c.json({ id: project.id });
  });

  app.get('/projects/:id', (c) => {
    const project = projectOfMember(services, c.get('caller'), c.req.param('id'));
    return c.json({
      id: project.id,
      name: project.name,
      repoUrl: project.repo_url,
      members: listMembers(services, project.id),
    });
  });

  app.post('/projects/:id/members', async (c) => {
    const caller = c.get('caller');
    const project = projectInTenant(services, caller, c.req.param('id'));
    const body = await readBody(c, AddMemberBody);
    const added = change(services, (notices) => {
      refuseIf(checkAddMember(memberFacts(services, caller, project.id)));
      const tenant = tenantById(services, caller.tenantId);
      let user = userByEmail(services, body.email);
      if (user ? user.tenant_id !== tenant.id : emailDomain(body.email) !== tenant.domain) {
        throw forbidden('outside_tenant');
      }
      if (user?.disabled === 1) throw conflict('user_disabled');
      if (user && membership(services, project.id, user.id)) throw conflict('already_member');
      if (!user) {
        insertUser(services, {
          tenantId: tenant.id,
          email: body.email,
          name: body.name ?? '',
          isAdmin: false,
          invited: true,
        });
        user = userByEmail(services, body.email);
      }
      if (!user) throw notFound();
      insertMember(services, {
        projectId: project.id,
        userId: user.id,
        roles: body.roles,
        isAdmin: body.isAdmin,
      });
      const invited = user.invited === 1;
      if (invited) {
        services.outbox.send(
          services.now(),
          user.email,
          `invitation to project "${project.name}" from ${caller.email}`,
        );
      }
      notices.add(project.id, { entity: 'member', id: user.id });
      // A colleague who has not chosen a name yet is announced by address.
      return { id: user.id, invited, email: user.email, name: user.name || user.email };
    });
    return c.json(added, 201);
  });

  app.patch('/projects/:id/members/:userId', async (c) => {
    const caller = c.get('caller');
    const project = projectInTenant(services, caller, c.req.param('id'));
    const userId = c.req.param('userId');
    const body = await readBody(c, UpdateMemberBody);
    change(services, (notices) => {
      const facts = memberFacts(services, caller, project.id);
      const target = membership(services, project.id, userId);
      if (!target) throw notFound();
      refuseIf(
        checkUpdateMember(facts, { isSelf: userId === caller.id, isAdmin: target.is_admin === 1 }, body),
      );
      services.sql
        .get('UPDATE members SET roles = ?, is_admin = ? WHERE project_id = ? AND user_id = ?')
        .run(
          body.roles ? JSON.stringify(body.roles) : target.roles,
          body.isAdmin === undefined ? target.is_admin : body.isAdmin ? 1 : 0,
          project.id,
          userId,
        );
      notices.add(project.id, { entity: 'member', id: userId });
    });
    return c.json({ ok: true });
  });

  app.delete('/projects/:id/members/:userId', (c) => {
    const caller = c.get('caller');
    const project = projectInTenant(services, caller, c.req.param('id'));
    const userId = c.req.param('userId');
    change(services, (notices) => {
      const facts = memberFacts(services, caller, project.id);
      const target = membership(services, project.id, userId);
      if (!target) throw notFound();
      refuseIf(checkRemoveMember(facts, { isSelf: userId === caller.id, isAdmin: target.is_admin === 1 }));
      services.sql.get('DELETE FROM members WHERE project_id = ? AND user_id = ?').run(project.id, userId);
      notices.add(project.id, { entity: 'member', id: userId });
    });
    services.hub.drop({ userId, projectId: project.id });
    return c.json({ ok: true });
  });

  return app;
}
