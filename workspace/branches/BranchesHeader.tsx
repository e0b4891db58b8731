import { fetchRepo, usePlainHostApi } from '@tarvix/client/api';
import { useAction } from '@tarvix/client/cache';
import type { RepoStatus } from '@tarvix/client/model';
import { RefreshCw } from 'lucide-react';
import { Button, Tooltip } from '../ui';
import { ReconcileRefsButton } from './ReconcileRefsButton';
import { canFetch, FETCH_TOOLTIP, originText } from './text';

export interface BranchesHeaderProps {
  projectId: string;
  /** The base branch, once the branch list has answered. */
  base: string | undefined;
  status: RepoStatus | null | undefined;
}

export function BranchesHeader({ projectId, base, status }: BranchesHeaderProps) {
  const plainHost = usePlainHostApi();
  const fetch = useAction(() => fetchRepo(plainHost, projectId));
  return (
    <div className="flex items-start justify-between gap-2">
      <div className="min-w-0">
        <h1 className="font-semibold text-base">Sign-off branches</h1>
        {base !== undefined && (
          <p className="truncate text-xs text-zinc-500 dark:text-zinc-400">
            {'into '}
            <span className="font-mono">{base}</span>
            {originText(status)}
          </p>
        )}
      </div>
      <div className="flex shrink-0 items-center gap-1">
        <ReconcileRefsButton projectId={projectId} />
        <Tooltip content={FETCH_TOOLTIP}>
          {/* A span keeps the tooltip when the button is disabled. */}
          <span className="inline-flex">
            <Button
              variant="ghost"
              size="icon"
              aria-label={FETCH_TOOLTIP}
              disabled={!canFetch(status, fetch.isPending)}
              onClick={() => fetch.mutate()}
            >
              <RefreshCw aria-hidden className={`size-4 ${fetch.isPending ? 'animate-spin' : ''}`} />
            </Button>
          </span>
        </Tooltip>
      </div>
    </div>
  );
}
