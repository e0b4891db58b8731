export type View = 'start' | 'inbox' | 'branches' | 'map' | 'node';

export interface NavEntry {
  view: Exclude<View, 'node'>;
  label: string;
  badge?: { count: number; style: 'primary' | 'secondary' };
}

// Onboarding: the project is all but empty and no map came from the repository yet.
export function isOnboarding(
  nodes: readonly unknown[] | undefined,
  entities: readonly { source?: string | null }[] | undefined,
): boolean {
  return (nodes?.length ?? 0) <= 1 && !(entities ?? []).some((entity) => entity.source === 'tarvix');
}

export interface NavInput {
  onboarding: boolean;
  view: View;
  repoConfigured: boolean;
  assigned: number;
  branches: number;
}

export function navEntries(input: NavInput): NavEntry[] {
  const entries: NavEntry[] = [];
  if (input.onboarding || input.view === 'start') entries.push({ view: 'start', label: 'Get started' });
  entries.push({
    view: 'inbox',
    label: 'Inbox',
    ...(input.assigned > 0 ? { badge: { count: input.assigned, style: 'primary' as const } } : {}),
  });
  if (input.repoConfigured) {
    entries.push({
      view: 'branches',
      label: 'Sign-off branches',
      ...(input.branches > 0 ? { badge: { count: input.branches, style: 'secondary' as const } } : {}),
    });
    entries.push({ view: 'map', label: 'Map' });
  }
  return entries;
}

// Counts stay short: 999 as is, then thousands with one decimal.
export function shortCount(count: number): string {
  if (count < 1000) return String(count);
  return `${(Math.floor(count / 100) / 10).toFixed(1)}k`;
}
