import { randomUUID } from 'node:crypto';
import { hashSecret, newAccessToken } from './auth/tokens';
import { insertToken, insertUser, userById } from './auth/users';
import type { Services } from './context';

export interface SeedOptions {
  orgName: string;
  orgDomain: string;
  adminEmail: string;
  /** A fixed access token for the first admin (tests); otherwise a new one is issued. */
  adminToken?: string;
}

/**
 * Fills an empty data folder with one organisation and its first admin, and
 * gives that admin an access token. Tokens are stored only hashed, so a new one
 * is issued on every start unless one is named; earlier ones stay valid.
 */
export function seed(services: Services, options: SeedOptions): { adminEmail: string; token: string } {
  return services.db.transaction(() => {
    const row = services.sql.get("SELECT value FROM meta WHERE key = 'seed_admin'").get() as
      | { value: string }
      | undefined;
    let adminId = row?.value;
    if (!adminId) {
      const tenantId = randomUUID();
      services.sql
        .get('INSERT INTO tenants (id, name, domain, created_at) VALUES (?, ?, ?, ?)')
        .run(tenantId, options.orgName, options.orgDomain, services.now().toISOString());
      adminId = insertUser(services, {
        tenantId,
        email: options.adminEmail,
        name: '',
        isAdmin: true,
        invited: false,
      });
      services.sql.get("INSERT INTO meta (key, value) VALUES ('seed_admin', ?)").run(adminId);
    }
    const token = options.adminToken ?? newAccessToken();
    insertToken(services, { hash: hashSecret(token), userId: adminId, kind: 'access', expiresAt: null });
    return { adminEmail: userById(services, adminId)?.email ?? options.adminEmail, token };
  })();
}
