import { InviteUserBody, UpdateUserBody } from '@tarvix/client/model';
import { Hono } from 'hono';
import { emailDomain } from '../auth/otp';
import { insertUser, tenantById, type UserRow, userByEmail, userById } from '../auth/users';
import { change, type Services } from '../context';
import { readBody } from '../http/body';
import type { AppEnv } from '../http/env';
import { conflict, forbidden, notFound } from '../http/errors';
import { checkUpdateUser } from '../rules/members';

export function userRoutes(services: Services): Hono<AppEnv> {
  const app = new Hono<AppEnv>();

  app.get('/tenant/users', (c) => {
    const rows = services.sql
      .get('SELECT id, name, email FROM users WHERE tenant_id = ? AND disabled = 0 ORDER BY email')
      .all(c.get('caller').tenantId);
    return c.json(rows);
  });

  app.get('/users', (c) => {
    const caller = c.get('caller');
    if (!caller.isAdmin) throw forbidden('admin_only');
    const rows = services.sql
      .get('SELECT * FROM users WHERE tenant_id = ? ORDER BY email')
      .all(caller.tenantId) as UserRow[];
    return c.json(
      rows.map((u) => ({
        id: u.id,
        name: u.name,
        email: u.email,
        isAdmin: u.is_admin === 1,
        invited: u.invited === 1,
        disabled: u.disabled === 1,
      })),
    );
  });

  // Invites a new account, or sends a pending invitation again.
  app.post('/users', async (c) => {
    const caller = c.get('caller');
    if (!caller.isAdmin) throw forbidden('admin_only');
    const body = await readBody(c, InviteUserBody);
    const reply = change(services, () => {
      const tenant = tenantById(services, caller.tenantId);
      const existing = userByEmail(services, body.email);
      if (existing ? existing.tenant_id !== tenant.id : emailDomain(body.email) !== tenant.domain) {
        throw forbidden('outside_tenant');
      }
      if (existing?.disabled === 1) throw conflict('user_disabled');
      const id =
        existing?.id ??
        insertUser(services, {
          tenantId: tenant.id,
          email: body.email,
          name: body.name ?? '',
          isAdmin: false,
          invited: true,
        });
      const invited = !existing || existing.invited === 1;
      if (invited)
        services.outbox.send(services.now(), body.email, `invitation to ${tenant.name} from ${caller.email}`);
      return { id, email: body.email, invited };
    });
    return c.json(reply, 201);
  });

  app.patch('/users/:id', async (c) => {
    const caller = c.get('caller');
    const targetId = c.req.param('id');
    const refusal = checkUpdateUser(caller.isAdmin, targetId === caller.id);
    if (refusal) throw forbidden(refusal);
    const body = await readBody(c, UpdateUserBody);
    change(services, (notices) => {
      const target = userById(services, targetId);
      if (!target || target.tenant_id !== caller.tenantId) throw notFound();
      if (body.isAdmin !== undefined) {
        services.sql.get('UPDATE users SET is_admin = ? WHERE id = ?').run(body.isAdmin ? 1 : 0, targetId);
      }
      if (body.disabled !== undefined) {
        services.sql.get('UPDATE users SET disabled = ? WHERE id = ?').run(body.disabled ? 1 : 0, targetId);
        // Deactivation signs the user out everywhere; access tokens are refused while deactivated.
        if (body.disabled) {
          services.sql
            .get(
              "UPDATE tokens SET revoked_at = ? WHERE user_id = ? AND kind = 'session' AND revoked_at IS NULL",
            )
            .run(services.now().toISOString(), targetId);
        }
      }
      const projects = services.sql.get('SELECT project_id FROM members WHERE user_id = ?').all(targetId) as {
        project_id: string;
      }[];
      for (const { project_id } of projects) notices.add(project_id, { entity: 'member', id: targetId });
    });
    if (body.disabled) services.hub.drop({ userId: targetId });
    return c.json({ ok: true });
  });

  return app;
}
