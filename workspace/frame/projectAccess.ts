import { ApiError } from '@tarvix/client/api';

// Refused (403) or gone (404): the project cannot be opened any more, even if
// an earlier reply is still cached. Any other failure keeps a loaded frame, as
// the next refresh may well succeed.
export function projectUnavailable(project: { data: unknown; error: unknown }): boolean {
  if (project.error === null || project.error === undefined) return false;
  if (project.data === undefined) return true;
  return project.error instanceof ApiError && (project.error.status === 403 || project.error.status === 404);
}
