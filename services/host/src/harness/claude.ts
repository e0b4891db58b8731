import { spawn } from 'node:child_process';
import { tmpdir } from 'node:os';
import type { Emit } from '../runs/events';
import { extractJson, parseStreamLine, type StreamResult } from './stream';
import type { AgentDocument, AgentResult, AgentTask, Harness } from './types';
import { cost, documentHashes } from './usage';

const RUN_TIMEOUT_MS = 15 * 60 * 1000;
/** Read-only tools: agents look at the checkout, the host does every write. */
const TOOLS = 'Read,Grep,Glob';

export function buildPrompt(instructions: string, documents: AgentDocument[]): string {
  const parts = [instructions, ''];
  for (const doc of documents)
    parts.push(`<document name="${doc.name.replace(/"/g, "'")}">`, doc.text, '</document>', '');
  parts.push('Answer with the JSON object only, in a ```json fenced block.');
  return parts.join('\n');
}

function commandFor(program: string, args: string[]): [string, string[]] {
  // npm installs a .cmd shim on Windows, which only cmd.exe can start; the arguments are all our own constants.
  if (process.platform === 'win32' && /\.(cmd|bat)$/i.test(program)) {
    return [process.env.ComSpec ?? 'cmd.exe', ['/d', '/s', '/c', program, ...args]];
  }
  return [program, args];
}

/** Runs the agent command-line program and turns its stream-json output into run events. */
export function claudeHarness(program: string): Harness {
  return {
    name: 'claude',
    run<I, O>(task: AgentTask<I, O>, emit: Emit): Promise<AgentResult<O>> {
      const documents = task.job.documents(task.input);
      const prompt = buildPrompt(task.job.instructions, documents);
      const args = [
        '-p',
        '--output-format',
        'stream-json',
        '--verbose',
        '--model',
        task.model,
        '--allowedTools',
        TOOLS,
      ];
      const [command, commandArgs] = commandFor(program, args);
      return new Promise((resolve, reject) => {
        const child = spawn(command, commandArgs, {
          cwd: task.cwd ?? tmpdir(),
          stdio: ['pipe', 'pipe', 'pipe'],
          windowsHide: true,
        });
        const timer = setTimeout(() => child.kill('SIGKILL'), RUN_TIMEOUT_MS);
        let buffer = '';
        let stderr = '';
        let result: StreamResult | null = null;
        const take = (line: string) => {
          for (const item of parseStreamLine(line)) {
            if ('event' in item) emit(item.event);
            else result = item.result;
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
          const final = result as StreamResult | null;
          if (!final?.ok) {
            const reason = final?.text || stderr.trim().split('\n').at(-1) || `exit code ${code}`;
            reject(new Error(`the agent failed: ${reason}`));
            return;
          }
          try {
            const output = task.job.schema.parse(extractJson(final.text));
            const usage = {
              ...final.usage,
              promptChars: prompt.length,
              deltaChars: prompt.length,
            };
            resolve({
              output,
              usage: { ...usage, costUsd: final.costUsd ?? cost(task.model, usage) },
              seen: documentHashes(documents),
            });
          } catch (error) {
            reject(new Error(`the agent's answer was not usable: ${(error as Error).message}`));
          }
        });
        child.stdin.on('error', () => {});
        child.stdin.end(prompt);
      });
    },
  };
}
