import type { Services } from '../context';
import { notFound } from '../http/errors';

/** A run named by a record must be one of the same project. */
export function requireRunOfProject(services: Services, runId: string, projectId: string): void {
  const run = services.sql.get('SELECT project_id FROM runs WHERE id = ?').get(runId) as
    | { project_id: string }
    | undefined;
  if (!run || run.project_id !== projectId) throw notFound();
}
