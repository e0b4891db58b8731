import { appendFileSync } from 'node:fs';
import { join } from 'node:path';

/** Development mail: every message is one line in DIR/outbox.log and on the console. */
export class Outbox {
  constructor(
    private readonly dataDir: string,
    private readonly print: (line: string) => void,
  ) {}

  send(now: Date, to: string, text: string): void {
    const line = `${now.toISOString()} to=${to} ${text}`;
    appendFileSync(join(this.dataDir, 'outbox.log'), `${line}\n`, { mode: 0o600 });
    this.print(`cloud: mail ${line}`);
  }
}
