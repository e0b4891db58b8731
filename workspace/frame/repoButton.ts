export interface RepoReply {
  configured: boolean;
  repoPath?: string | null;
  status?: { branch?: string | null; dirty?: readonly string[]; behind?: number } | null;
}

// The repository button's text: the checkout at a glance, or why it's missing.
export function repoButtonText(repo: RepoReply | undefined, hostHealthy: boolean): string {
  if (repo?.configured && repo.repoPath) {
    const path = repo.repoPath;
    const name = path.slice(path.lastIndexOf('/') + 1);
    const status = repo.status;
    let text = `${name} · ${status?.branch ?? '?'}`;
    if ((status?.dirty?.length ?? 0) > 0) text += ' ●';
    if (status?.behind) text += ` ↓${status.behind}`;
    return text;
  }
  return hostHealthy ? 'Link local repo' : 'host offline';
}
