import type { Caller, Services } from '../context';

interface CallerRow {
  id: string;
  tenant_id: string;
  email: string;
  name: string;
  is_admin: number;
  hash: string;
  kind: 'session' | 'access';
}

/** The user a token stands for, or null when it is unknown, withdrawn, expired or its user deactivated. */
export function findCaller(services: Services, token: string, tokenHash: string): Caller | null {
  const row = services.sql
    .get(
      `SELECT u.id, u.tenant_id, u.email, u.name, u.is_admin, t.hash, t.kind
         FROM tokens t JOIN users u ON u.id = t.user_id
        WHERE t.hash = ? AND t.revoked_at IS NULL AND (t.expires_at IS NULL OR t.expires_at > ?)
          AND u.disabled = 0`,
    )
    .get(tokenHash, services.now().toISOString()) as CallerRow | undefined;
  if (!row || token.length === 0) return null;
  return {
    id: row.id,
    tenantId: row.tenant_id,
    email: row.email,
    name: row.name,
    isAdmin: row.is_admin === 1,
    tokenHash: row.hash,
    tokenKind: row.kind,
  };
}
