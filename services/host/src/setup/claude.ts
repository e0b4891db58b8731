import { readFile, stat } from 'node:fs/promises';
import { homedir } from 'node:os';
import { join } from 'node:path';
import { findClaude } from '../harness/locate';

export interface ClaudeState {
  program: string | null;
  signedIn: boolean;
}

async function exists(path: string): Promise<boolean> {
  try {
    await stat(path);
    return true;
  } catch {
    return false;
  }
}

/**
 * Whether the agent command-line program is installed and has a login. The
 * program keeps its login in its config folder (or an API key in the
 * environment); we only look, never read the secret itself.
 */
export async function claudeState(env: NodeJS.ProcessEnv = process.env): Promise<ClaudeState> {
  const program = await findClaude(env);
  if (!program) return { program: null, signedIn: false };
  if (env.ANTHROPIC_API_KEY) return { program, signedIn: true };
  const home = env.HOME ?? homedir();
  const configDir = env.CLAUDE_CONFIG_DIR ?? join(home, '.claude');
  if (await exists(join(configDir, '.credentials.json'))) return { program, signedIn: true };
  for (const file of [join(home, '.claude.json'), join(configDir, '.claude.json')]) {
    try {
      const config: unknown = JSON.parse(await readFile(file, 'utf8'));
      if (typeof config === 'object' && config !== null && 'oauthAccount' in config) {
        return { program, signedIn: true };
      }
    } catch {
      // no such file, or not ours to understand
    }
  }
  return { program, signedIn: false };
}

export function claudeLoginCommand(state: ClaudeState): string {
  return state.program ? 'claude /login' : 'npm install -g @anthropic-ai/claude-code; claude /login';
}
