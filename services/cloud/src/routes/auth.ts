import { Email } from '@tarvix/client/model';
import { Hono } from 'hono';
import { z } from 'zod';
import { findCaller } from '../auth/callers';
import {
  checkCode,
  emailDomain,
  OTP_SEND_WINDOW_MS,
  OTP_TTL_MS,
  SESSION_TTL_MS,
  type StoredCode,
  sendingTooFast,
} from '../auth/otp';
import { bearerToken, hashSecret, newOtpCode, newSessionToken } from '../auth/tokens';
import { insertToken, insertUser, tenantByDomain, userByEmail } from '../auth/users';
import { change, type Services } from '../context';
import { readBody } from '../http/body';
import { Refusal } from '../http/errors';

const SendCodeBody = z.object({ email: Email, type: z.literal('sign-in').default('sign-in') });
const VerifyBody = z.object({ email: Email, otp: z.string().regex(/^\d{6}$/, 'A code has six digits') });

const MESSAGES: Record<string, string> = {
  invalid_otp: 'That code is wrong',
  otp_expired: 'That code has expired',
  too_many_attempts: 'Too many attempts',
  too_many_requests: 'Too many requests',
  signup_closed: 'Your organization does not use Tarvix',
  user_disabled: 'That user is deactivated',
  email_failed: 'The email could not be sent',
  unauthorized: 'Invalid token',
};

/** Sign-in refusals carry `code` and `message` besides `error`. */
function authRefusal(status: 400 | 401 | 403 | 429, code: string): Refusal {
  return new Refusal(status, code, { code, message: MESSAGES[code] ?? code });
}

const codeHash = (email: string, code: string) => hashSecret(`${email}:${code}`);

export function authRoutes(services: Services): Hono {
  const app = new Hono();

  app.post('/email-otp/send-verification-otp', async (c) => {
    const { email } = await readBody(c, SendCodeBody);
    const now = services.now();
    const user = userByEmail(services, email);
    if (!user && !tenantByDomain(services, emailDomain(email))) throw authRefusal(403, 'signup_closed');
    if (user && user.disabled === 1) throw authRefusal(403, 'user_disabled');
    const since = new Date(now.getTime() - OTP_SEND_WINDOW_MS).toISOString();
    const { recent } = services.sql
      .get('SELECT COUNT(*) AS recent FROM otp_codes WHERE email = ? AND created_at > ?')
      .get(email, since) as { recent: number };
    if (sendingTooFast(recent)) throw authRefusal(429, 'too_many_requests');
    const code = newOtpCode();
    services.db.transaction(() => {
      // Only the newest code counts.
      services.sql.get('UPDATE otp_codes SET used = 1 WHERE email = ? AND used = 0').run(email);
      services.sql
        .get('INSERT INTO otp_codes (email, code_hash, created_at, expires_at) VALUES (?, ?, ?, ?)')
        .run(
          email,
          codeHash(email, code),
          now.toISOString(),
          new Date(now.getTime() + OTP_TTL_MS).toISOString(),
        );
      services.outbox.send(now, email, `sign-in code ${code}`);
    })();
    return c.json({ ok: true });
  });

  app.post('/sign-in/email-otp', async (c) => {
    const { email, otp } = await readBody(c, VerifyBody);
    const now = services.now();
    const outcome = change(services, (notices) => {
      const stored = services.sql
        .get(
          `SELECT id, code_hash AS codeHash, expires_at AS expiresAt, attempts FROM otp_codes
            WHERE email = ? AND used = 0 ORDER BY id DESC LIMIT 1`,
        )
        .get(email) as (StoredCode & { id: number }) | undefined;
      const check = checkCode(stored, codeHash(email, otp), now);
      if (!stored || check.outcome !== 'ok') {
        if (stored && check.countsAsAttempt) {
          services.sql.get('UPDATE otp_codes SET attempts = attempts + 1 WHERE id = ?').run(stored.id);
        }
        return check.outcome;
      }
      let user = userByEmail(services, email);
      if (!user) {
        const tenant = tenantByDomain(services, emailDomain(email));
        if (!tenant) return 'signup_closed';
        insertUser(services, { tenantId: tenant.id, email, name: '', isAdmin: false, invited: false });
        user = userByEmail(services, email);
      }
      if (!user || user.disabled === 1) return 'user_disabled';
      services.sql.get('UPDATE otp_codes SET used = 1 WHERE id = ?').run(stored.id);
      if (user.invited === 1) {
        services.sql.get('UPDATE users SET invited = 0 WHERE id = ?').run(user.id);
        // Member lists mark pending invitations.
        const projects = services.sql
          .get('SELECT project_id FROM members WHERE user_id = ?')
          .all(user.id) as { project_id: string }[];
        for (const { project_id } of projects) notices.add(project_id, { entity: 'member', id: user.id });
      }
      const token = newSessionToken();
      insertToken(services, {
        hash: hashSecret(token),
        userId: user.id,
        kind: 'session',
        expiresAt: new Date(now.getTime() + SESSION_TTL_MS).toISOString(),
      });
      return { token, userId: user.id };
    });
    if (typeof outcome === 'string') {
      throw authRefusal(outcome === 'signup_closed' || outcome === 'user_disabled' ? 403 : 400, outcome);
    }
    return c.json({ token: outcome.token, user: { id: outcome.userId, email } });
  });

  app.post('/sign-out', (c) => {
    const token = bearerToken(c.req.header('authorization'));
    const tokenHash = token ? hashSecret(token) : '';
    const caller = token ? findCaller(services, token, tokenHash) : null;
    if (!caller) throw authRefusal(401, 'unauthorized');
    // Access tokens are handed out by admins and outlive any one sign-in.
    if (caller.tokenKind === 'session') {
      services.sql
        .get('UPDATE tokens SET revoked_at = ? WHERE hash = ?')
        .run(services.now().toISOString(), tokenHash);
      services.hub.drop({ tokenHash });
    }
    return c.json({ ok: true });
  });

  return app;
}
