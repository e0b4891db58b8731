import { useQuery, useQueryClient } from '@tanstack/react-query';
import { inspectProject, setRepoPath, useApi, usePlainHostApi } from '@tarvix/client/api';
import {
  queries,
  storeKeys,
  useAction,
  useRunEvents,
  useStoredValue,
  writeStore,
} from '@tarvix/client/cache';
import { Check, Loader2 } from 'lucide-react';
import { type ReactNode, useEffect, useState } from 'react';
import { RepoPathField } from '../setup/RepoPathField';
import { Button } from '../ui';
import { INSPECT_BRANCH, inspectionState, type StepLook, stepLooks } from './inspection';
import type { ViewProps } from './slots';

export interface GetStartedProps extends ViewProps {
  onOpenSetup: () => void;
}

function Step(props: { n: number; look: StepLook; title: string; children: ReactNode }) {
  return (
    <li className={`flex gap-3 ${props.look === 'faded' ? 'opacity-50' : ''}`}>
      <span
        className={`flex size-6 shrink-0 items-center justify-center rounded-full font-medium text-xs ${
          props.look === 'done'
            ? 'bg-green-600 text-white'
            : 'border border-zinc-300 text-zinc-600 dark:border-zinc-700 dark:text-zinc-300'
        }`}
      >
        {props.look === 'done' ? <Check aria-label="done" className="size-3.5" /> : props.n}
      </span>
      <div className="flex min-w-0 flex-1 flex-col gap-2">
        <h2 className="font-medium text-sm">{props.title}</h2>
        {props.children}
      </div>
    </li>
  );
}

const Code = ({ children }: { children: string }) => (
  <code className="rounded bg-zinc-100 px-1 font-mono text-xs dark:bg-zinc-800">{children}</code>
);

export function GetStarted({ projectId, navigate, onOpenSetup }: GetStartedProps) {
  const { api, hostApi } = useApi();
  const plainHost = usePlainHostApi();
  const queryClient = useQueryClient();
  const repo = useQuery(queries.repo(plainHost, projectId));
  const nodes = useQuery(queries.nodes(api, projectId));
  const branches = useQuery(queries.branches(plainHost, projectId));
  const setup = useQuery(queries.setup(plainHost, projectId));
  const runId = useStoredValue(storeKeys.inspect(projectId));
  const { events, end } = useRunEvents(runId);
  const [path, setPath] = useState('');

  const saveRepo = useAction((repoPath: string) => setRepoPath(plainHost, projectId, repoPath));
  const inspect = useAction(() => inspectProject(hostApi, projectId), {
    onSuccess: (reply) => writeStore(storeKeys.inspect(projectId), reply.id),
  });

  const linked = repo.data?.configured === true;
  const state = inspectionState({
    linked,
    runId,
    events,
    streamEnded: end !== null,
    branchNames: (branches.data?.branches ?? []).map((branch) => branch.name),
  });
  const [look1, look2, look3] = stepLooks(state);
  const settled = state.inspected && !state.running;
  const product = nodes.data?.find((node) => node.kind === 'product');

  // The inspection's end changes maps, branches and proposals: fetch everything again.
  const finished = end === 'done';
  useEffect(() => {
    if (finished) void queryClient.invalidateQueries();
  }, [finished, queryClient]);

  return (
    <div className="mx-auto flex max-w-2xl flex-col gap-6 p-6">
      <div className="flex flex-col gap-2">
        <h1 className="font-semibold text-xl">Get started</h1>
        <p className="text-sm text-zinc-600 dark:text-zinc-400">
          Tarvix keeps its maps and specs in a <Code>.tarvix</Code> folder in your repository. If the project
          already has code, an agent can draft them from it for you to review.
        </p>
      </div>
      <ol className="flex flex-col gap-6">
        <Step n={1} look={look1} title="Link the repository">
          {linked ? (
            <p className="font-mono text-xs">{repo.data?.repoPath}</p>
          ) : (
            <>
              <p className="text-sm text-zinc-600 dark:text-zinc-400">
                Pick the root folder of your local checkout. It stays on this computer.
              </p>
              <RepoPathField value={path} onChange={setPath} onPicked={(picked) => saveRepo.mutate(picked)} />
              <div>
                <Button
                  disabled={path.trim() === '' || saveRepo.isPending}
                  onClick={() => saveRepo.mutate(path)}
                >
                  Link repository
                </Button>
              </div>
            </>
          )}
        </Step>
        <Step n={2} look={look2} title="Inspect the code">
          <p className="text-sm text-zinc-600 dark:text-zinc-400">
            An agent reads the code on this computer, using your Claude subscription, and drafts capability
            and journey maps, an architecture overview, a glossary and first versions of the product's
            business, UX and technical layers. This takes a few minutes.
          </p>
          {linked &&
            setup.data &&
            setup.data.checks.find((check) => check.id === 'claude')?.status !== 'ok' && (
              <p className="text-amber-700 text-sm dark:text-amber-400">
                Claude isn't signed in on this computer yet.{' '}
                <button type="button" onClick={onOpenSetup} className="underline">
                  Open the setup check
                </button>
              </p>
            )}
          {state.running || inspect.isPending ? (
            <div className="flex flex-col gap-1 rounded border border-zinc-200 p-3 text-sm dark:border-zinc-800">
              <div className="flex items-center gap-2">
                <Loader2 aria-hidden className="size-4 animate-spin" />
                <span>{state.statusText}</span>
              </div>
              {state.progress.map((line, index) => (
                <div key={`${index}-${line}`} className="truncate font-mono text-xs text-zinc-500">
                  {line}
                </div>
              ))}
            </div>
          ) : (
            <div>
              <Button
                variant={state.inspected ? 'outline' : 'primary'}
                disabled={!linked}
                onClick={() => inspect.mutate()}
              >
                {state.inspected ? 'Inspect again' : 'Inspect repository'}
              </Button>
            </div>
          )}
          {state.failure && <p className="text-red-600 text-sm dark:text-red-400">{state.failure}</p>}
        </Step>
        <Step n={3} look={look3} title="Review the drafts">
          <p className="text-sm text-zinc-600 dark:text-zinc-400">
            The maps wait on the <Code>{INSPECT_BRANCH}</Code> branch until you merge them. The layer drafts
            wait as proposals on the product for their owners to accept.
          </p>
          <div className="flex gap-2">
            <Button variant="outline" disabled={!settled} onClick={() => navigate({ view: 'branches' })}>
              Review and merge maps
            </Button>
            <Button
              variant="outline"
              disabled={!settled || !product}
              onClick={() => product && navigate({ view: 'node', nodeId: product.id })}
            >
              Open product drafts
            </Button>
          </div>
        </Step>
      </ol>
    </div>
  );
}
