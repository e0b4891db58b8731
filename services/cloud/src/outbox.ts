import { appendFileSync } from 'node:fs';
import { join } from 'node:path';
import { Refusal } from './http/errors';

/** Development mail: every message is one line in DIR/outbox.log and on the console. */
export class Outbox {
  constructor(
    private readonly dataDir: string,
    private readonly print: (line: string) => void,
  ) {}

  /** Called inside a change, so a message that cannot be written undoes the change it belongs to. */
  send(now: Date, to: string, text: string): void {
    const line = `${now.toISOString()} to=${to} ${text}`;
    try {
      appendFileSync(join(this.dataDir, 'outbox.log'), `${line}\n`, { mode: 0o600 });
    } catch {
      throw new Refusal(502, 'email_failed');
    }
    this.print(`cloud: mail ${line}`);
  }
}
