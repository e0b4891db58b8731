import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Job } from './types';

/**
 * A job's instructions, replaced by `<workflows>/<job>.md` when the installed
 * host (or a bundle) carries one, so prompts can change without new code.
 */
export async function withWorkflow<I, O>(job: Job<I, O>, workflowsDir: string | null): Promise<Job<I, O>> {
  if (!workflowsDir || !/^[a-z_]+$/.test(job.name)) return job;
  try {
    const text = await readFile(join(workflowsDir, `${job.name}.md`), 'utf8');
    return text.trim() === '' ? job : { ...job, instructions: text };
  } catch {
    return job;
  }
}
