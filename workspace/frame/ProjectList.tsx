import { useQuery } from '@tanstack/react-query';
import { createProject, joinProject, useApi } from '@tarvix/client/api';
import { useAuth } from '@tarvix/client/auth';
import { queries, useAction } from '@tarvix/client/cache';
import { describeError } from '@tarvix/client/errors';
import { ROLES, type Role } from '@tarvix/client/model';
import { useState } from 'react';
import { UsersDialog } from '../members/UsersDialog';
import { Button, cn, fieldClass, Input } from '../ui';
import { CentredCard } from './CentredCard';
import { projectRoles } from './text';

export function ProjectList({ onOpen }: { onOpen: (projectId: string) => void }) {
  const { api } = useApi();
  const { logout } = useAuth();
  const me = useQuery(queries.me(api));
  const isAdmin = me.data?.isAdmin ?? false;
  const projects = useQuery(queries.projects(api));
  const others = useQuery(queries.otherProjects(api, isAdmin));
  const [usersOpen, setUsersOpen] = useState(false);
  const [name, setName] = useState('');
  const [role, setRole] = useState<Role>('po');
  const create = useAction(() => createProject(api, { name, roles: [role], repoUrl: null }), {
    onSuccess: (reply) => onOpen(reply.id),
  });
  const join = useAction((projectId: string) => joinProject(api, projectId), {
    onSuccess: (reply) => onOpen(reply.id),
  });
  const tenantName = me.data?.tenant.name ?? '';
  const canCreate = name.trim() !== '' && !create.isPending;

  return (
    <CentredCard wide>
      <div className="flex flex-col gap-5">
        <header className="flex items-start justify-between gap-3">
          <div>
            <h1 className="font-semibold text-xl">Projects</h1>
            <p className="text-sm text-zinc-500 dark:text-zinc-400">{tenantName}</p>
          </div>
          <div className="flex items-center gap-2 text-sm">
            <span>{me.data?.name}</span>
            {isAdmin && (
              <Button variant="ghost" size="sm" onClick={() => setUsersOpen(true)}>
                Users
              </Button>
            )}
            <Button variant="ghost" size="sm" onClick={logout}>
              Sign out
            </Button>
          </div>
        </header>

        <ul className="flex flex-col gap-1">
          {(projects.data ?? []).map((project) => (
            <li key={project.id}>
              <button
                type="button"
                onClick={() => onOpen(project.id)}
                className="flex w-full items-center justify-between gap-3 rounded border border-zinc-200 px-3 py-2 text-left text-sm hover:bg-zinc-50 focus-visible:outline-2 focus-visible:outline-sky-500 dark:border-zinc-800 dark:hover:bg-zinc-800"
              >
                <span className="font-medium">{project.name}</span>
                <span className="text-xs text-zinc-500 dark:text-zinc-400">{projectRoles(project)}</span>
              </button>
            </li>
          ))}
        </ul>
        {projects.isError && projects.data === undefined && (
          <p role="alert" className="text-red-600 text-sm dark:text-red-400">
            {describeError(projects.error)}
          </p>
        )}
        {projects.data?.length === 0 && (
          <p className="text-sm text-zinc-500 dark:text-zinc-400">
            No projects yet. Create one, or ask a colleague to add you to theirs.
          </p>
        )}

        {isAdmin && (others.data?.length ?? 0) > 0 && (
          <section className="flex flex-col gap-1">
            <h2 className="font-medium text-sm">{`Other projects in ${tenantName}`}</h2>
            <ul className="flex flex-col gap-1">
              {others.data?.map((project) => (
                <li
                  key={project.id}
                  className="flex items-center justify-between rounded border border-zinc-200 px-3 py-1.5 text-sm dark:border-zinc-800"
                >
                  <span>{project.name}</span>
                  <Button
                    variant="outline"
                    size="sm"
                    disabled={join.isPending}
                    onClick={() => join.mutate(project.id)}
                  >
                    Join as admin
                  </Button>
                </li>
              ))}
            </ul>
          </section>
        )}

        <form
          className="flex gap-2"
          onSubmit={(event) => {
            event.preventDefault();
            if (canCreate) create.mutate();
          }}
        >
          <Input
            aria-label="Project name"
            placeholder="New project"
            value={name}
            onChange={(event) => setName(event.target.value)}
            className="min-w-0 flex-1"
          />
          <select
            aria-label="Your role"
            value={role}
            onChange={(event) => setRole(ROLES.find((value) => value === event.target.value) ?? 'po')}
            className={cn(fieldClass, 'h-9 w-auto')}
          >
            {ROLES.map((value) => (
              <option key={value} value={value}>
                {value}
              </option>
            ))}
          </select>
          <Button type="submit" disabled={!canCreate}>
            Create
          </Button>
        </form>
      </div>
      <UsersDialog open={usersOpen} onOpenChange={setUsersOpen} />
    </CentredCard>
  );
}
