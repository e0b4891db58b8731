import { type ChildProcess, spawn } from 'node:child_process';

export interface Service {
  name: string;
  child: ChildProcess;
  /** Everything the service printed so far, for failure messages. */
  log(): string;
  stop(): Promise<void>;
}

const running = new Set<Service>();

// A crashed runner must not leave servers behind on loopback.
process.once('exit', () => {
  for (const service of running) killGroup(service.child, 'SIGKILL');
});

function killGroup(child: ChildProcess, signal: NodeJS.Signals): void {
  if (child.pid === undefined || child.exitCode !== null || child.signalCode !== null) return;
  try {
    process.kill(-child.pid, signal);
  } catch {
    // Already gone.
  }
}

export interface StartOptions {
  name: string;
  command: string;
  args: string[];
  env?: NodeJS.ProcessEnv;
  cwd?: string;
  /** Resolves with the value once the service is ready; called on every output chunk. */
  ready: (output: string) => string | null;
  timeoutMs?: number;
}

// Starts a service in its own process group and waits until it says it's ready.
export async function startService(options: StartOptions): Promise<{ service: Service; value: string }> {
  const child = spawn(options.command, options.args, {
    cwd: options.cwd,
    env: { ...process.env, ...options.env },
    detached: true,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  const service: Service = {
    name: options.name,
    child,
    log: () => output,
    stop: () => stopService(service),
  };
  running.add(service);

  const timeoutMs = options.timeoutMs ?? 20_000;
  try {
    const value = await new Promise<string>((resolve, reject) => {
      const fail = (why: string) =>
        reject(new Error(`${options.name} did not start: ${why}\n--- its output ---\n${output || '(none)'}`));
      const timer = setTimeout(() => fail(`no ready line within ${timeoutMs} ms`), timeoutMs);
      const onData = (chunk: Buffer) => {
        output += chunk.toString();
        const value = options.ready(output);
        if (value !== null) {
          clearTimeout(timer);
          resolve(value);
        }
      };
      child.stdout?.on('data', onData);
      child.stderr?.on('data', onData);
      child.once('error', (error) => {
        clearTimeout(timer);
        fail(error.message);
      });
      child.once('exit', (code, signal) => {
        clearTimeout(timer);
        fail(`exited with ${signal ?? `status ${code}`}`);
      });
    });
    return { service, value };
  } catch (error) {
    await service.stop();
    throw error;
  }
}

async function stopService(service: Service): Promise<void> {
  const { child } = service;
  running.delete(service);
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
  killGroup(child, 'SIGTERM');
  const timer = setTimeout(() => killGroup(child, 'SIGKILL'), 5_000);
  await exited;
  clearTimeout(timer);
}
