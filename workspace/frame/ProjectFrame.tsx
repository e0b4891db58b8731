import { useQuery } from '@tanstack/react-query';
import { createNode, useApi, usePlainHostApi } from '@tarvix/client/api';
import { useAuth } from '@tarvix/client/auth';
import { queries, readStore, storeKeys, useAction, useLiveChannel, writeStore } from '@tarvix/client/cache';
import { useCallback, useEffect, useRef, useState } from 'react';
import { MembersDialog } from '../members/MembersDialog';
import { UsersDialog } from '../members/UsersDialog';
import { LocalRepoDialog } from '../setup/LocalRepoDialog';
import { SetupDialog } from '../setup/SetupDialog';
import { NewNodeDialog, type NewNodeRequest } from '../tree/NewNodeDialog';
import { NodePage } from '../tree/NodePage';
import { NodeTree } from '../tree/NodeTree';
import { GetStarted } from './GetStarted';
import { Header } from './Header';
import { Inbox } from './Inbox';
import { NavColumn } from './NavColumn';
import { isOnboarding, navEntries } from './navigation';
import { ProjectUnavailable } from './ProjectUnavailable';
import { projectUnavailable } from './projectAccess';
import { repoButtonText } from './repoButton';
import { type Route, readRoute, writeRoute } from './route';
import { useFrameSlots } from './slots';
import { needsSetupDialog } from './text';

export interface ProjectFrameProps {
  projectId: string;
  onSwitch: () => void;
}

// Set-up is checked once per project on this computer; a failed fetch leaves
// the flag unset so the next opening tries again. The reply counts only once
// the frame is really shown: until the user and the project have answered, a
// welcome screen or an unavailable project may still take its place, and the
// dialog would be lost with the flag already written.
function useFirstSetupCheck(projectId: string, shown: boolean, open: () => void) {
  const [pending] = useState(() => readStore(storeKeys.setup(projectId)) === null);
  const plainHost = usePlainHostApi();
  const setup = useQuery(queries.setup(plainHost, projectId, pending));
  const handled = useRef(false);
  useEffect(() => {
    if (!pending || !shown || handled.current || !setup.data) return;
    handled.current = true;
    writeStore(storeKeys.setup(projectId), 'seen');
    if (needsSetupDialog(setup.data)) open();
  }, [pending, shown, setup.data, projectId, open]);
}

export function ProjectFrame(props: ProjectFrameProps) {
  const { api } = useApi();
  const project = useQuery(queries.project(api, props.projectId));
  if (projectUnavailable(project)) {
    return <ProjectUnavailable error={project.error} onSwitch={props.onSwitch} />;
  }
  return <ProjectFrameBody {...props} />;
}

function ProjectFrameBody({ projectId, onSwitch }: ProjectFrameProps) {
  const { api, serverUrl } = useApi();
  const plainHost = usePlainHostApi();
  const { logout } = useAuth();
  const slots = useFrameSlots();
  const me = useQuery(queries.me(api));
  const project = useQuery(queries.project(api, projectId));
  const repo = useQuery(queries.repo(plainHost, projectId));
  const inbox = useQuery(queries.inbox(api, projectId));
  const health = useQuery(queries.health(plainHost));
  const nodes = useQuery(queries.nodes(api, projectId));
  const branches = useQuery(queries.branches(plainHost, projectId));
  const configured = repo.data?.configured === true;
  const entities = useQuery(queries.entities(plainHost, projectId, configured));
  const live = useLiveChannel(projectId);

  const [route, setRoute] = useState<Route>(() => readRoute(projectId));
  const navigate = useCallback(
    (next: Route) => {
      writeRoute(projectId, next);
      setRoute(next);
    },
    [projectId],
  );

  const [dialog, setDialog] = useState<'members' | 'users' | null>(null);
  const [setupOpen, setSetupOpen] = useState(false);
  const [repoOpen, setRepoOpen] = useState(false);
  const [newNodeOpen, setNewNodeOpen] = useState(false);
  const openSetup = useCallback(() => setSetupOpen(true), []);
  useFirstSetupCheck(projectId, me.data !== undefined && project.data !== undefined, openSetup);

  const create = useAction((request: NewNodeRequest) => createNode(api, { projectId, ...request }), {
    onSuccess: (reply) => {
      setNewNodeOpen(false);
      navigate({ view: 'node', nodeId: reply.id });
    },
  });

  const hostHealthy = health.data === true;
  const entries = navEntries({
    onboarding: isOnboarding(nodes.data, configured ? entities.data?.entities : undefined),
    view: route.view,
    repoConfigured: configured,
    assigned: inbox.data?.assigned.length ?? 0,
    branches: branches.data?.branches.length ?? 0,
  });
  const { BranchesPage, MapPage } = slots;

  return (
    <div className="flex h-screen flex-col bg-white text-zinc-900 dark:bg-zinc-950 dark:text-zinc-100">
      <Header
        projectName={project.data?.name}
        userName={me.data?.name ?? ''}
        isOrgAdmin={me.data?.isAdmin ?? false}
        repoText={repoButtonText(repo.data, hostHealthy)}
        serverUrl={serverUrl}
        live={live}
        hostHealthy={hostHealthy}
        onSwitch={onSwitch}
        onMembers={() => setDialog('members')}
        onUsers={() => setDialog('users')}
        onSetup={openSetup}
        onRepo={() => setRepoOpen(true)}
        onSignOut={logout}
      />
      <div className="flex min-h-0 flex-1">
        <NavColumn entries={entries} current={route.view} onGo={(view) => navigate({ view })}>
          <NodeTree
            nodes={nodes.data ?? []}
            currentNodeId={route.view === 'node' ? route.nodeId : undefined}
            onOpen={(nodeId) => navigate({ view: 'node', nodeId })}
            onNew={() => setNewNodeOpen(true)}
          />
        </NavColumn>
        <main className="min-w-0 flex-1 overflow-y-auto">
          {route.view === 'start' && (
            <GetStarted projectId={projectId} navigate={navigate} onOpenSetup={openSetup} />
          )}
          {route.view === 'inbox' && <Inbox projectId={projectId} navigate={navigate} />}
          {route.view === 'branches' && BranchesPage && (
            <BranchesPage projectId={projectId} navigate={navigate} />
          )}
          {route.view === 'map' && MapPage && <MapPage projectId={projectId} navigate={navigate} />}
          {route.view === 'node' && (
            <NodePage key={route.nodeId} projectId={projectId} route={route} navigate={navigate} />
          )}
        </main>
      </div>
      <MembersDialog
        projectId={projectId}
        open={dialog === 'members'}
        onOpenChange={(open) => setDialog(open ? 'members' : null)}
        onLeft={onSwitch}
      />
      <UsersDialog open={dialog === 'users'} onOpenChange={(open) => setDialog(open ? 'users' : null)} />
      <SetupDialog
        projectId={projectId}
        open={setupOpen}
        onOpenChange={setSetupOpen}
        onLinkRepository={() => setRepoOpen(true)}
      />
      <LocalRepoDialog
        projectId={projectId}
        repoPath={repo.data?.repoPath ?? null}
        open={repoOpen}
        onOpenChange={setRepoOpen}
      />
      <NewNodeDialog
        open={newNodeOpen}
        onOpenChange={setNewNodeOpen}
        nodes={nodes.data ?? []}
        pending={create.isPending}
        onCreate={(request) => create.mutate(request)}
      />
    </div>
  );
}
