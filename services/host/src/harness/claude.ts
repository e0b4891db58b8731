import { spawn } from 'node:child_process';
import { tmpdir } from 'node:os';
import type { Emit } from '../runs/events';
import { extractJson, parseStreamLine, type StreamResult } from './stream';
import type { AgentDocument, AgentResult, AgentTask, Harness } from './types';
import { cost, documentHashes, hashText } from './usage';

const RUN_TIMEOUT_MS = 15 * 60 * 1000;
/** Read-only tools: agents look at the checkout, the host does every write. */
const TOOLS = 'Read,Grep,Glob';
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

export function buildPrompt(
  instructions: string,
  documents: AgentDocument[],
  unchanged: string[] = [],
): string {
  const parts = [instructions, ''];
  if (unchanged.length > 0) {
    parts.push(`Unchanged since you last read them in this session: ${unchanged.join(', ')}.`, '');
  }
  for (const doc of documents) {
    parts.push(`<document name="${doc.name.replace(/"/g, "'")}">`, doc.text, '</document>', '');
  }
  parts.push('Answer with the JSON object only, in a ```json fenced block.');
  return parts.join('\n');
}

function commandFor(program: string, args: string[]): [string, string[]] {
  // npm installs a .cmd shim on Windows, which only cmd.exe can start; every argument is
  // one of our constants, a model name from a fixed list or a checked UUID.
  if (process.platform === 'win32' && /\.(cmd|bat)$/i.test(program)) {
    return [process.env.ComSpec ?? 'cmd.exe', ['/d', '/s', '/c', program, ...args]];
  }
  return [program, args];
}

interface Attempt {
  result: StreamResult | null;
  stderr: string;
  code: number | null;
  /** Whether the program said anything before it ended. */
  spoke: boolean;
}

function attempt(program: string, args: string[], prompt: string, cwd: string, emit: Emit): Promise<Attempt> {
  const [command, commandArgs] = commandFor(program, args);
  return new Promise((resolve, reject) => {
    const child = spawn(command, commandArgs, { cwd, stdio: ['pipe', 'pipe', 'pipe'], windowsHide: true });
    const timer = setTimeout(() => child.kill('SIGKILL'), RUN_TIMEOUT_MS);
    let buffer = '';
    let stderr = '';
    let result: StreamResult | null = null;
    let spoke = false;
    const take = (line: string) => {
      for (const item of parseStreamLine(line)) {
        if ('event' in item) {
          spoke = true;
          emit(item.event);
        } else result = item.result;
      }
    };
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk: string) => {
      buffer += chunk;
      let newline = buffer.indexOf('\n');
      while (newline >= 0) {
        take(buffer.slice(0, newline));
        buffer = buffer.slice(newline + 1);
        newline = buffer.indexOf('\n');
      }
    });
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (chunk: string) => {
      stderr = (stderr + chunk).slice(-4000);
    });
    child.on('error', (error) => {
      clearTimeout(timer);
      reject(new Error(`the agent program could not start: ${error.message}`));
    });
    child.on('close', (code) => {
      clearTimeout(timer);
      take(buffer);
      resolve({ result, stderr, code, spoke });
    });
    child.stdin.on('error', () => {});
    child.stdin.end(prompt);
  });
}

/**
 * Runs the agent command-line program and turns its stream-json output into
 * run events. Runs of one layer session continue the program's own
 * conversation, sending only the documents that changed since.
 */
export function claudeHarness(program: string): Harness {
  return {
    name: 'claude',
    async run<I, O>(task: AgentTask<I, O>, emit: Emit): Promise<AgentResult<O>> {
      const documents = [...task.context, ...task.job.documents(task.input)];
      const base = [
        '-p',
        '--output-format',
        'stream-json',
        '--verbose',
        '--model',
        task.model,
        '--allowedTools',
        TOOLS,
      ];
      const cwd = task.cwd ?? tmpdir();
      const sessionId =
        task.session && UUID.test(task.session.harnessSessionId) ? task.session.harnessSessionId : null;
      const fullPrompt = buildPrompt(task.job.instructions, documents);

      let prompt = fullPrompt;
      let outcome: Attempt;
      if (sessionId && task.session?.resume) {
        const changed = documents.filter((doc) => task.seen[doc.name] !== hashText(doc.text));
        const unchanged = documents.filter((doc) => !changed.includes(doc)).map((doc) => doc.name);
        prompt = buildPrompt(task.job.instructions, changed, unchanged);
        outcome = await attempt(program, [...base, '--resume', sessionId], prompt, cwd, emit);
        if (!outcome.result?.ok && !outcome.spoke) {
          // The program no longer has that conversation (another computer, cleared history): start afresh.
          prompt = fullPrompt;
          outcome = await attempt(program, base, prompt, cwd, emit);
        }
      } else {
        outcome = await attempt(
          program,
          sessionId ? [...base, '--session-id', sessionId] : base,
          prompt,
          cwd,
          emit,
        );
      }

      const final = outcome.result;
      if (!final?.ok) {
        const reason = final?.text || outcome.stderr.trim().split('\n').at(-1) || `exit code ${outcome.code}`;
        throw new Error(`the agent failed: ${reason}`);
      }
      let output: O;
      try {
        output = task.job.schema.parse(extractJson(final.text));
      } catch (error) {
        throw new Error(`the agent's answer was not usable: ${(error as Error).message}`);
      }
      const usage = { ...final.usage, promptChars: fullPrompt.length, deltaChars: prompt.length };
      return {
        output,
        usage: { ...usage, costUsd: final.costUsd ?? cost(task.model, usage) },
        seen: documentHashes(documents),
      };
    },
  };
}
