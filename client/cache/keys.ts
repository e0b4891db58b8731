// Every query key of the UI, in one place. Keys are compared element by
// element, and refreshing by a prefix touches every key that starts with it.

export const queryKeys = {
  me: () => ['me'] as const,
  projects: () => ['projects'] as const,
  otherProjects: () => ['projects', 'others'] as const,
  colleagues: () => ['colleagues'] as const,
  users: () => ['users'] as const,
  project: (projectId: string) => ['project', projectId] as const,
  nodes: (projectId: string) => ['nodes', projectId] as const,
  node: (nodeId: string) => ['node', nodeId] as const,
  layer: (layerId: string) => ['layer', layerId] as const,
  cards: (layerId: string) => ['cards', layerId] as const,
  card: (cardId: string) => ['card', cardId] as const,
  inbox: (projectId: string) => ['inbox', projectId] as const,
  proposals: (layerId: string) => ['proposals', layerId] as const,
  threads: (projectId: string, targetType: string, targetId: string) =>
    ['threads', projectId, targetType, targetId] as const,
  runs: (projectId: string, layerId: string) => ['runs', projectId, layerId] as const,
  sessions: (nodeId: string, layerId: string) => ['sessions', nodeId, layerId] as const,
  pack: (layerId: string) => ['pack', layerId] as const,
  repo: (projectId: string) => ['repo', projectId] as const,
  setup: (projectId: string) => ['setup', projectId] as const,
  health: () => ['health', 'host'] as const,
  branches: (projectId: string) => ['branches', projectId] as const,
  branchDiff: (projectId: string, branch: string) => ['branch-diff', projectId, branch] as const,
  impact: (nodeId: string) => ['impact', nodeId] as const,
  map: (projectId: string) => ['map', projectId] as const,
  entities: (projectId: string) => ['entities', projectId] as const,
  entity: (projectId: string, entityId: string) => ['entities', projectId, 'detail', entityId] as const,
  prototype: (projectId: string, path: string) => ['prototype', projectId, path] as const,
  brief: (nodeId: string) => ['brief', nodeId] as const,
};

export type QueryKey = readonly string[];
