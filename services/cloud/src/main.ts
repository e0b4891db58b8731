import { resolve } from 'node:path';
import { parseArgs } from 'node:util';
import { Email } from '@tarvix/client/model';
import { emailDomain } from './auth/otp';
import { startServer } from './server';

const USAGE = `usage: node services/cloud/dist/main.js --port PORT --data DIR [options]
  --port PORT            port on 127.0.0.1 (0 picks a free one)
  --data DIR             data folder (SQLite database and outbox.log)
  --admin-token TOKEN    access token of the first admin (default: a new one, printed)
  --org-name NAME        organisation of a new data folder (default "Tarvix Dev")
  --org-domain DOMAIN    its e-mail domain (default "tarvix.dev")
  --admin-email EMAIL    its first admin (default "admin@<domain>")
  --allow-origin ORIGIN  admit pages of this origin too (repeatable)`;

async function main(): Promise<void> {
  const { values } = parseArgs({
    options: {
      port: { type: 'string' },
      data: { type: 'string' },
      'admin-token': { type: 'string' },
      'org-name': { type: 'string', default: 'Tarvix Dev' },
      'org-domain': { type: 'string', default: 'tarvix.dev' },
      'admin-email': { type: 'string' },
      'allow-origin': { type: 'string', multiple: true, default: [] },
      help: { type: 'boolean' },
    },
  });
  const port = Number(values.port);
  if (values.help) {
    console.log(USAGE);
    process.exit(0);
  }
  if (values.data === undefined || values.port === undefined || !Number.isInteger(port)) {
    console.error(USAGE);
    process.exit(2);
  }
  const domain = values['org-domain'].toLowerCase();
  const adminEmail = (values['admin-email'] ?? `admin@${domain}`).toLowerCase();
  if (!Email.safeParse(adminEmail).success || emailDomain(adminEmail) !== domain) {
    console.error(`cloud: --admin-email must be an address of ${domain}`);
    process.exit(2);
  }
  const server = await startServer({
    port,
    dataDir: resolve(values.data),
    orgName: values['org-name'],
    orgDomain: domain,
    adminEmail,
    adminToken: values['admin-token'],
    extraOrigins: values['allow-origin'],
  });
  if (values['admin-token'] === undefined) {
    console.log(`cloud: access token of ${server.adminEmail}: ${server.adminToken}`);
  }
  console.log(`cloud: sign-in codes are written to ${resolve(values.data, 'outbox.log')}`);
  console.log(`cloud: listening on ${server.url}`);
  const stop = () => {
    server.close().then(() => process.exit(0));
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

main().catch((err: unknown) => {
  console.error('cloud: failed to start:', err instanceof Error ? err.message : err);
  process.exit(1);
});
