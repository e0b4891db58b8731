import { homedir } from 'node:os';
import { join } from 'node:path';

/** What the shell hands the host through its environment. */
export interface HostEnv {
  workflowsDir: string | null;
  nodeModules: string | null;
  nativeVersion: string | null;
  updatePubkey: string;
  bundleUrl: string | null;
  bundle: string | null;
  /** Where the host keeps its state: TARVIX_HOME as given, else ~/.tarvix. */
  home: string;
  /** Extra origins allowed besides the app's own (tests serve the UI elsewhere). */
  extraOrigins: string[];
}

function value(env: NodeJS.ProcessEnv, name: string): string | null {
  const text = env[name];
  return text === undefined || text === '' ? null : text;
}

export function readHostEnv(env: NodeJS.ProcessEnv = process.env): HostEnv {
  const userHome = value(env, 'USERPROFILE') ?? homedir();
  return {
    workflowsDir: value(env, 'TARVIX_WORKFLOWS_DIR'),
    nodeModules: value(env, 'TARVIX_NODE_MODULES'),
    nativeVersion: value(env, 'TARVIX_NATIVE_VERSION'),
    updatePubkey: env.TARVIX_UPDATE_PUBKEY ?? '',
    bundleUrl: value(env, 'TARVIX_BUNDLE_URL'),
    bundle: value(env, 'TARVIX_BUNDLE'),
    home: value(env, 'TARVIX_HOME') ?? join(userHome, '.tarvix'),
    extraOrigins: (env.TARVIX_HOST_ALLOW_ORIGINS ?? '')
      .split(',')
      .map((origin) => origin.trim())
      .filter((origin) => origin.length > 0),
  };
}

export const DEFAULT_PORT = 8788;

/** `--port N` or TARVIX_HOST_PORT; 0 asks for an ephemeral port. */
export function readPort(argv: readonly string[], env: NodeJS.ProcessEnv = process.env): number {
  const index = argv.indexOf('--port');
  const text = index >= 0 ? argv[index + 1] : env.TARVIX_HOST_PORT;
  if (text === undefined || text === '') return DEFAULT_PORT;
  const port = Number(text);
  if (!Number.isInteger(port) || port < 0 || port > 65535) throw new Error(`invalid port: ${text}`);
  return port;
}
