import type { z } from 'zod';
import {
  BranchDiffReply,
  BranchesReply,
  BriefReply,
  BundleCheckReply,
  EntitiesReply,
  EntityDetailReply,
  type HostRunBody,
  ImpactReply,
  LinkReply,
  MapReply,
  MergeReply,
  PrototypeReply,
  PublishReply,
  ReconcileRefsReply,
  RepoReply,
  RunStarted,
  SessionOpened,
  SetupReply,
} from '../model';
import { readReply } from './reply';
import { type Client, expectJson } from './request';

// One function per local host endpoint: the host client (authenticated) first,
// then the plain host client.

const what = 'the local host';
const done = async (pending: Promise<Response>): Promise<void> => {
  await expectJson(pending);
};
type Reply<S extends z.ZodType> = Promise<z.output<S>>;

export const startRun = (hostApi: Client, body: HostRunBody) => done(hostApi.send('POST', '/runs', { body }));
export const openSession = (
  hostApi: Client,
  projectId: string,
  layerId: string,
): Reply<typeof SessionOpened> =>
  readReply(SessionOpened, what, hostApi.send('POST', '/sessions/open', { body: { projectId, layerId } }));
export const compactSession = (hostApi: Client, projectId: string, layerId: string) =>
  done(hostApi.send('POST', '/sessions/compact', { body: { projectId, layerId } }));
export const askThreadAgent = (hostApi: Client, threadId: string, projectId: string, resolve: boolean) =>
  readReply(
    RunStarted,
    what,
    hostApi.send('POST', '/threads/:threadId/agent', { params: { threadId }, body: { projectId, resolve } }),
  );
export const inspectProject = (hostApi: Client, projectId: string) =>
  readReply(
    RunStarted,
    what,
    hostApi.send('POST', '/projects/:projectId/inspect', { params: { projectId } }),
  );
export const reconcileRefs = (hostApi: Client, projectId: string) =>
  readReply(
    ReconcileRefsReply,
    what,
    hostApi.send('POST', '/projects/:projectId/reconcile-refs', { params: { projectId } }),
  );
export const reconcileNode = (hostApi: Client, projectId: string, nodeId: string) =>
  done(
    hostApi.send('POST', '/projects/:projectId/nodes/:nodeId/reconcile', { params: { projectId, nodeId } }),
  );
export const getImpact = (hostApi: Client, projectId: string, nodeId: string) =>
  readReply(
    ImpactReply,
    what,
    hostApi.send('GET', '/projects/:projectId/nodes/:nodeId/impact', { params: { projectId, nodeId } }),
  );
export const getMap = (hostApi: Client, projectId: string) =>
  readReply(MapReply, what, hostApi.send('GET', '/projects/:projectId/map', { params: { projectId } }));
/** `feature` is the node's slug. */
export const getBrief = (hostApi: Client, projectId: string, feature: string) =>
  readReply(
    BriefReply,
    what,
    hostApi.send('GET', '/projects/:projectId/brief', { params: { projectId }, query: { feature } }),
  );
export const publishLayer = (hostApi: Client, projectId: string, layerId: string, force: boolean) =>
  readReply(
    PublishReply,
    what,
    hostApi.send('POST', '/projects/:projectId/layers/:layerId/publish', {
      params: { projectId, layerId },
      body: { force },
    }),
  );
export const linkBranch = (hostApi: Client, projectId: string, nodeId: string, branch: string | null) =>
  readReply(
    LinkReply,
    what,
    hostApi.send('POST', '/projects/:projectId/nodes/:nodeId/link', {
      params: { projectId, nodeId },
      body: { branch },
    }),
  );

/** Judged by the status alone: true for 2xx, false for any other reply or none. */
export async function checkHealth(plainHost: Client): Promise<boolean> {
  try {
    const reply = await plainHost.send('GET', '/health');
    await reply.body?.cancel();
    return reply.ok;
  } catch {
    return false;
  }
}
export const getSetup = (plainHost: Client, projectId?: string) =>
  readReply(SetupReply, what, plainHost.send('GET', '/setup', { query: { projectId } }));
export const getRepo = (plainHost: Client, projectId: string) =>
  readReply(RepoReply, what, plainHost.send('GET', '/projects/:projectId/repo', { params: { projectId } }));
export const setRepoPath = (plainHost: Client, projectId: string, repoPath: string) =>
  done(plainHost.send('PUT', '/config/projects/:projectId', { params: { projectId }, body: { repoPath } }));
export const listBranches = (plainHost: Client, projectId: string) =>
  readReply(
    BranchesReply,
    what,
    plainHost.send('GET', '/projects/:projectId/branches', { params: { projectId } }),
  );
export const getBranchDiff = (plainHost: Client, projectId: string, branch: string) =>
  readReply(
    BranchDiffReply,
    what,
    plainHost.send('GET', '/projects/:projectId/branches/diff', { params: { projectId }, query: { branch } }),
  );
export const mergeBranch = (plainHost: Client, projectId: string, branch: string) =>
  readReply(
    MergeReply,
    what,
    plainHost.send('POST', '/projects/:projectId/branches/merge', {
      params: { projectId },
      body: { branch },
    }),
  );
export const fetchRepo = (plainHost: Client, projectId: string) =>
  done(plainHost.send('POST', '/projects/:projectId/fetch', { params: { projectId } }));
export const listEntities = (plainHost: Client, projectId: string) =>
  readReply(
    EntitiesReply,
    what,
    plainHost.send('GET', '/projects/:projectId/entities', { params: { projectId } }),
  );
export const getEntity = (plainHost: Client, projectId: string, id: string) =>
  readReply(
    EntityDetailReply,
    what,
    plainHost.send('GET', '/projects/:projectId/entity', { params: { projectId }, query: { id } }),
  );
export const reindex = (plainHost: Client, projectId: string) =>
  done(plainHost.send('POST', '/projects/:projectId/reindex', { params: { projectId } }));
export const getPrototype = (plainHost: Client, projectId: string, path: string) =>
  readReply(
    PrototypeReply,
    what,
    plainHost.send('GET', '/projects/:projectId/prototype', { params: { projectId }, query: { path } }),
  );
export const checkBundle = (plainHost: Client) =>
  readReply(BundleCheckReply, what, plainHost.send('POST', '/bundle/check'));
