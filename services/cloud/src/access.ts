import type { Caller, Services } from './context';
import { forbidden, notFound } from './http/errors';

export interface ProjectRow {
  id: string;
  tenant_id: string;
  name: string;
  repo_url: string | null;
  created_at: string;
}

export interface MemberRow {
  project_id: string;
  user_id: string;
  roles: string;
  is_admin: number;
}

export function membership(services: Services, projectId: string, userId: string): MemberRow | undefined {
  return services.sql
    .get('SELECT project_id, user_id, roles, is_admin FROM members WHERE project_id = ? AND user_id = ?')
    .get(projectId, userId) as MemberRow | undefined;
}

/**
 * The project, when the caller may see it. Another organisation's project is
 * "not found"; one of the caller's organisation that they are not in is refused.
 */
export function projectOfMember(services: Services, caller: Caller, projectId: string): ProjectRow {
  const project = projectInTenant(services, caller, projectId);
  if (!membership(services, projectId, caller.id)) throw forbidden('not_a_member');
  return project;
}

export function projectInTenant(services: Services, caller: Caller, projectId: string): ProjectRow {
  const project = services.sql.get('SELECT * FROM projects WHERE id = ?').get(projectId) as
    | ProjectRow
    | undefined;
  if (!project || project.tenant_id !== caller.tenantId) throw notFound();
  return project;
}

/** Checks that the caller is a member of the project a record belongs to. */
export function requireMember(services: Services, caller: Caller, projectId: string): void {
  projectOfMember(services, caller, projectId);
}
