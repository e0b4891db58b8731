import type { Services } from '../context';

interface MemberListRow {
  id: string;
  name: string;
  email: string;
  roles: string;
  is_admin: number;
  invited: number;
}

export function listMembers(services: Services, projectId: string) {
  const rows = services.sql
    .get(
      `SELECT u.id, u.name, u.email, m.roles, m.is_admin, u.invited
         FROM members m JOIN users u ON u.id = m.user_id
        WHERE m.project_id = ? ORDER BY m.rowid`,
    )
    .all(projectId) as MemberListRow[];
  return rows.map((r) => ({
    id: r.id,
    name: r.name,
    email: r.email,
    roles: JSON.parse(r.roles) as string[],
    isAdmin: r.is_admin === 1,
    invited: r.invited === 1,
  }));
}

export function memberCounts(
  services: Services,
  projectId: string,
): { memberCount: number; adminCount: number } {
  return services.sql
    .get(
      `SELECT COUNT(*) AS memberCount, COALESCE(SUM(is_admin), 0) AS adminCount
         FROM members WHERE project_id = ?`,
    )
    .get(projectId) as { memberCount: number; adminCount: number };
}

export function insertMember(
  services: Services,
  member: { projectId: string; userId: string; roles: readonly string[]; isAdmin: boolean },
): void {
  services.sql
    .get('INSERT INTO members (project_id, user_id, roles, is_admin, created_at) VALUES (?, ?, ?, ?, ?)')
    .run(
      member.projectId,
      member.userId,
      JSON.stringify(member.roles),
      member.isAdmin ? 1 : 0,
      services.now().toISOString(),
    );
}
