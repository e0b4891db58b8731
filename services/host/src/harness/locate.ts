import { access, constants } from 'node:fs/promises';
import { delimiter, join } from 'node:path';

/** Finds a program on PATH (with PATHEXT on Windows); TARVIX_CLAUDE_BIN overrides the claude lookup. */
export async function findProgram(
  name: string,
  env: NodeJS.ProcessEnv = process.env,
): Promise<string | null> {
  const exts = process.platform === 'win32' ? (env.PATHEXT ?? '.EXE;.CMD;.BAT').split(';') : [''];
  for (const dir of (env.PATH ?? '').split(delimiter)) {
    if (!dir) continue;
    for (const ext of exts) {
      const candidate = join(dir, name + ext.toLowerCase());
      try {
        await access(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  return null;
}

export async function findClaude(env: NodeJS.ProcessEnv = process.env): Promise<string | null> {
  const override = env.TARVIX_CLAUDE_BIN;
  if (override !== undefined) {
    if (override === '') return null;
    try {
      await access(override, constants.X_OK);
      return override;
    } catch {
      return null;
    }
  }
  return findProgram('claude', env);
}
