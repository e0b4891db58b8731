// The roles of a project row, with "admin" for project admins.
export function projectRoles(project: { roles: readonly string[]; isAdmin: boolean }): string {
  return [...project.roles, ...(project.isAdmin ? ['admin'] : [])].join(', ');
}

export function serverHostName(serverUrl: string): string {
  try {
    return new URL(serverUrl).hostname;
  } catch {
    return serverUrl;
  }
}

export function needsSetupDialog(reply: { checks: readonly { status: string }[] }): boolean {
  return reply.checks.some((check) => check.status !== 'ok');
}
