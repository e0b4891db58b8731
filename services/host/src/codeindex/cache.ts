import { createHash } from 'node:crypto';
import { mkdir, readFile, rename, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { z } from 'zod';
import { revParse } from '../repo/checkout';
import { buildIndex } from './build';
import type { CodeIndex } from './types';

const SpecRef = z.object({ path: z.string(), line: z.number(), text: z.string() });
const Stored = z.object({
  root: z.string(),
  builtAt: z.string(),
  head: z.string().nullable(),
  entities: z.array(
    z.object({
      id: z.string(),
      kind: z.string(),
      key: z.string(),
      title: z.string(),
      path: z.string().nullable(),
      line: z.number().nullable(),
      refs: z.number(),
      source: z.enum(['code', 'tarvix']),
      detail: z.record(z.string(), z.unknown()),
    }),
  ),
  mentions: z.record(z.string(), z.array(SpecRef)),
  impacts: z.record(z.string(), z.array(z.object({ id: z.string(), state: z.string().optional() }))),
});

/**
 * The index of each checkout, kept on disk beside the host's state so a restart
 * does not rebuild it; rebuilt when asked or when the checkout's HEAD moves.
 */
export class IndexCache {
  private readonly dir: string;
  private readonly building = new Map<string, Promise<CodeIndex>>();

  constructor(stateFile: string) {
    this.dir = join(dirname(stateFile), 'index');
  }

  private file(root: string): string {
    return join(this.dir, `${createHash('sha256').update(root).digest('hex').slice(0, 32)}.json`);
  }

  async get(root: string): Promise<CodeIndex> {
    const stored = await this.load(root);
    if (stored && stored.head === (await revParse(root, 'HEAD'))) return stored;
    return this.rebuild(root);
  }

  rebuild(root: string): Promise<CodeIndex> {
    const pending = this.building.get(root);
    if (pending) return pending;
    const next = buildIndex(root)
      .then(async (index) => {
        await this.save(root, index);
        return index;
      })
      .finally(() => this.building.delete(root));
    this.building.set(root, next);
    return next;
  }

  private async load(root: string): Promise<CodeIndex | null> {
    try {
      const parsed = Stored.safeParse(JSON.parse(await readFile(this.file(root), 'utf8')));
      if (!parsed.success || parsed.data.root !== root) return null;
      const { root: _root, ...index } = parsed.data;
      return index;
    } catch {
      return null;
    }
  }

  private async save(root: string, index: CodeIndex): Promise<void> {
    await mkdir(this.dir, { recursive: true });
    const file = this.file(root);
    const temp = `${file}.${process.pid}.tmp`;
    await writeFile(temp, JSON.stringify({ root, ...index }), { mode: 0o600 });
    await rename(temp, file);
  }
}
