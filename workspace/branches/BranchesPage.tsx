import { useQuery } from '@tanstack/react-query';
import { usePlainHostApi } from '@tarvix/client/api';
import { queries } from '@tarvix/client/cache';
import { describeError } from '@tarvix/client/errors';
import { useState } from 'react';
import type { ViewProps } from '../frame/slots';
import { BranchesHeader } from './BranchesHeader';
import { BranchList } from './BranchList';
import { BranchReview } from './BranchReview';
import { dirtyWarning, NOT_CONFIGURED, SELECT_BRANCH } from './text';

/** The sign-off branches of the linked checkout: review each as a diff and merge it into the base. */
export function BranchesPage({ projectId }: ViewProps) {
  const plainHost = usePlainHostApi();
  const repo = useQuery(queries.repo(plainHost, projectId));
  const branches = useQuery(queries.branches(plainHost, projectId));
  const [selected, setSelected] = useState<string | null>(null);

  if (repo.data?.configured === false) {
    return <p className="p-6 text-sm text-zinc-500 dark:text-zinc-400">{NOT_CONFIGURED}</p>;
  }

  const status = repo.data?.status;
  const tarvixDirty = status?.tarvixDirty ?? [];
  const list = branches.data?.branches;
  // A branch merged or removed elsewhere leaves the review with the list's next refresh.
  const reviewed = selected !== null && list?.some((b) => b.name === selected) ? selected : null;

  return (
    <div className="flex h-full min-h-0">
      <div className="flex w-96 shrink-0 flex-col gap-3 overflow-y-auto border-zinc-200 border-r p-4 dark:border-zinc-800">
        <BranchesHeader projectId={projectId} base={branches.data?.base} status={status} />
        {tarvixDirty.length > 0 && (
          <p
            role="alert"
            className="rounded border border-amber-300 bg-amber-50 px-3 py-2 text-amber-900 text-xs dark:border-amber-700 dark:bg-amber-950/50 dark:text-amber-200"
          >
            {dirtyWarning(tarvixDirty)}
          </p>
        )}
        {list ? (
          <BranchList branches={list} selected={reviewed} onSelect={setSelected} />
        ) : (
          // Until the list has answered, an empty list would claim there is nothing to merge.
          branches.isError && (
            <p role="alert" className="text-red-600 text-sm dark:text-red-400">
              {describeError(branches.error)}
            </p>
          )
        )}
      </div>
      <div className="flex min-w-0 flex-1 flex-col p-4">
        {reviewed !== null && branches.data ? (
          <BranchReview
            key={reviewed}
            projectId={projectId}
            branch={reviewed}
            base={branches.data.base}
            tarvixDirty={tarvixDirty}
            onMerged={() => setSelected(null)}
          />
        ) : (
          <p className="text-sm text-zinc-500 dark:text-zinc-400">{SELECT_BRANCH}</p>
        )}
      </div>
    </div>
  );
}
