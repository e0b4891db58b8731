import { UpdateMeBody } from '@tarvix/client/model';
import { Hono } from 'hono';
import { tenantById } from '../auth/users';
import { change, type Services } from '../context';
import { readBody } from '../http/body';
import type { AppEnv } from '../http/env';

export function meRoutes(services: Services): Hono<AppEnv> {
  const app = new Hono<AppEnv>();

  app.get('/me', (c) => {
    const caller = c.get('caller');
    const tenant = tenantById(services, caller.tenantId);
    return c.json({
      id: caller.id,
      name: caller.name,
      email: caller.email,
      isAdmin: caller.isAdmin,
      tenant: { id: tenant.id, name: tenant.name, domain: tenant.domain },
    });
  });

  app.patch('/me', async (c) => {
    const caller = c.get('caller');
    const { name } = await readBody(c, UpdateMeBody);
    change(services, (notices) => {
      services.sql.get('UPDATE users SET name = ? WHERE id = ?').run(name, caller.id);
      // Member lists show the name.
      const projects = services.sql
        .get('SELECT project_id FROM members WHERE user_id = ?')
        .all(caller.id) as {
        project_id: string;
      }[];
      for (const { project_id } of projects) notices.add(project_id, { entity: 'member', id: caller.id });
    });
    return c.json({ ok: true });
  });

  return app;
}
