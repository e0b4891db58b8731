import { queryOptions } from '@tanstack/react-query';
import * as cloud from '../api/cloud';
import * as host from '../api/host';
import type { Client } from '../api/request';
import type { Session, ThreadTargetType } from '../model';
import { queryKeys } from './keys';

// One definition per cached read. Screens use them as
// `useQuery(queries.layer(api, layerId))`; options not set here are the
// cache defaults.

const noRetry = { retry: false } as const;

/** The session shown for a layer: the first live or compacted one, else the first, else none. */
export function pickSession(sessions: readonly Session[]): Session | null {
  return sessions.find((s) => s.status === 'live' || s.status === 'compacted') ?? sessions[0] ?? null;
}

export const queries = {
  me: (api: Client) => queryOptions({ queryKey: queryKeys.me(), queryFn: () => cloud.getMe(api) }),
  projects: (api: Client) =>
    queryOptions({ queryKey: queryKeys.projects(), queryFn: () => cloud.listProjects(api) }),
  /** Only organisation admins may list the projects they are not in. */
  otherProjects: (api: Client, isAdmin: boolean) =>
    queryOptions({
      queryKey: queryKeys.otherProjects(),
      queryFn: () => cloud.listOtherProjects(api),
      enabled: isAdmin,
    }),
  colleagues: (api: Client) =>
    queryOptions({ queryKey: queryKeys.colleagues(), queryFn: () => cloud.listColleagues(api) }),
  users: (api: Client) => queryOptions({ queryKey: queryKeys.users(), queryFn: () => cloud.listUsers(api) }),
  project: (api: Client, projectId: string) =>
    queryOptions({ queryKey: queryKeys.project(projectId), queryFn: () => cloud.getProject(api, projectId) }),
  nodes: (api: Client, projectId: string) =>
    queryOptions({ queryKey: queryKeys.nodes(projectId), queryFn: () => cloud.listNodes(api, projectId) }),
  node: (api: Client, nodeId: string) =>
    queryOptions({ queryKey: queryKeys.node(nodeId), queryFn: () => cloud.getNode(api, nodeId) }),
  layer: (api: Client, layerId: string) =>
    queryOptions({ queryKey: queryKeys.layer(layerId), queryFn: () => cloud.getLayer(api, layerId) }),
  cards: (api: Client, layerId: string) =>
    queryOptions({ queryKey: queryKeys.cards(layerId), queryFn: () => cloud.listCards(api, layerId) }),
  card: (api: Client, cardId: string) =>
    queryOptions({ queryKey: queryKeys.card(cardId), queryFn: () => cloud.getCard(api, cardId) }),
  inbox: (api: Client, projectId: string) =>
    queryOptions({ queryKey: queryKeys.inbox(projectId), queryFn: () => cloud.getInbox(api, projectId) }),
  proposals: (api: Client, layerId: string) =>
    queryOptions({
      queryKey: queryKeys.proposals(layerId),
      queryFn: () => cloud.listProposals(api, layerId),
    }),
  threads: (api: Client, projectId: string, targetType: ThreadTargetType, targetId: string) =>
    queryOptions({
      queryKey: queryKeys.threads(projectId, targetType, targetId),
      queryFn: () => cloud.listThreads(api, { projectId, targetType, targetId }),
    }),
  runs: (api: Client, projectId: string, layerId: string) =>
    queryOptions({
      queryKey: queryKeys.runs(projectId, layerId),
      queryFn: () => cloud.listRuns(api, projectId, layerId),
    }),
  session: (api: Client, nodeId: string, layerId: string) =>
    queryOptions({
      queryKey: queryKeys.sessions(nodeId, layerId),
      queryFn: async () => pickSession(await cloud.listSessions(api, nodeId, layerId)),
      refetchInterval: 60_000,
    }),
  pack: (api: Client, layerId: string) =>
    queryOptions({ queryKey: queryKeys.pack(layerId), queryFn: () => cloud.getPack(api, layerId) }),

  repo: (plainHost: Client, projectId: string | null | undefined) =>
    queryOptions({
      queryKey: queryKeys.repo(projectId ?? ''),
      queryFn: () => host.getRepo(plainHost, projectId ?? ''),
      enabled: Boolean(projectId),
      refetchInterval: 10_000,
      ...noRetry,
    }),
  /** Retried three times for any failure, also while the host cannot be reached. */
  setup: (plainHost: Client, projectId: string, enabled = true) =>
    queryOptions({
      queryKey: queryKeys.setup(projectId),
      queryFn: () => host.getSetup(plainHost, projectId),
      enabled,
      retry: 3,
    }),
  /** Never fails: false whenever the host does not answer 2xx. */
  health: (plainHost: Client) =>
    queryOptions({
      queryKey: queryKeys.health(),
      queryFn: () => host.checkHealth(plainHost),
      refetchInterval: 5_000,
      ...noRetry,
    }),
  branches: (plainHost: Client, projectId: string) =>
    queryOptions({
      queryKey: queryKeys.branches(projectId),
      queryFn: () => host.listBranches(plainHost, projectId),
      ...noRetry,
    }),
  branchDiff: (plainHost: Client, projectId: string, branch: string | null | undefined) =>
    queryOptions({
      queryKey: queryKeys.branchDiff(projectId, branch ?? ''),
      queryFn: () => host.getBranchDiff(plainHost, projectId, branch ?? ''),
      enabled: Boolean(branch),
    }),
  impact: (hostApi: Client, projectId: string, nodeId: string) =>
    queryOptions({
      queryKey: queryKeys.impact(nodeId),
      queryFn: () => host.getImpact(hostApi, projectId, nodeId),
      ...noRetry,
    }),
  map: (hostApi: Client, projectId: string) =>
    queryOptions({
      queryKey: queryKeys.map(projectId),
      queryFn: () => host.getMap(hostApi, projectId),
      ...noRetry,
    }),
  entities: (plainHost: Client, projectId: string, enabled = true) =>
    queryOptions({
      queryKey: queryKeys.entities(projectId),
      queryFn: () => host.listEntities(plainHost, projectId),
      enabled,
      ...noRetry,
    }),
  entity: (plainHost: Client, projectId: string, entityId: string) =>
    queryOptions({
      queryKey: queryKeys.entity(projectId, entityId),
      queryFn: () => host.getEntity(plainHost, projectId, entityId),
      ...noRetry,
    }),
  prototype: (plainHost: Client, projectId: string, path: string) =>
    queryOptions({
      queryKey: queryKeys.prototype(projectId, path),
      queryFn: () => host.getPrototype(plainHost, projectId, path),
    }),
  /** Fetched anew whenever shown; `slug` is the node's slug. */
  brief: (hostApi: Client, projectId: string, nodeId: string, slug: string) =>
    queryOptions({
      queryKey: queryKeys.brief(nodeId),
      queryFn: () => host.getBrief(hostApi, projectId, slug),
      staleTime: 0,
    }),
};
