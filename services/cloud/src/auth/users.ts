import { randomUUID } from 'node:crypto';
import type { Services } from '../context';

export interface UserRow {
  id: string;
  tenant_id: string;
  email: string;
  name: string;
  is_admin: number;
  disabled: number;
  invited: number;
  created_at: string;
}

export interface TenantRow {
  id: string;
  name: string;
  domain: string;
}

export function userByEmail(services: Services, email: string): UserRow | undefined {
  return services.sql.get('SELECT * FROM users WHERE email = ?').get(email) as UserRow | undefined;
}

export function userById(services: Services, id: string): UserRow | undefined {
  return services.sql.get('SELECT * FROM users WHERE id = ?').get(id) as UserRow | undefined;
}

export function tenantByDomain(services: Services, domain: string): TenantRow | undefined {
  return services.sql.get('SELECT id, name, domain FROM tenants WHERE domain = ?').get(domain) as
    | TenantRow
    | undefined;
}

export function tenantById(services: Services, id: string): TenantRow {
  return services.sql.get('SELECT id, name, domain FROM tenants WHERE id = ?').get(id) as TenantRow;
}

export function insertUser(
  services: Services,
  user: { tenantId: string; email: string; name: string; isAdmin: boolean; invited: boolean },
): string {
  const id = randomUUID();
  services.sql
    .get(
      `INSERT INTO users (id, tenant_id, email, name, is_admin, disabled, invited, created_at)
       VALUES (?, ?, ?, ?, ?, 0, ?, ?)`,
    )
    .run(
      id,
      user.tenantId,
      user.email,
      user.name,
      user.isAdmin ? 1 : 0,
      user.invited ? 1 : 0,
      services.now().toISOString(),
    );
  return id;
}

export function insertToken(
  services: Services,
  token: { hash: string; userId: string; kind: 'session' | 'access'; expiresAt: string | null },
): void {
  services.sql
    .get(
      `INSERT INTO tokens (hash, user_id, kind, created_at, expires_at) VALUES (?, ?, ?, ?, ?)
       ON CONFLICT (hash) DO NOTHING`,
    )
    .run(token.hash, token.userId, token.kind, services.now().toISOString(), token.expiresAt);
}
