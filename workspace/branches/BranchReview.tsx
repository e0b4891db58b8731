import { useQuery } from '@tanstack/react-query';
import { mergeBranch, usePlainHostApi } from '@tarvix/client/api';
import { queries, useAction } from '@tarvix/client/cache';
import { describeError } from '@tarvix/client/errors';
import { toast } from 'sonner';
import { Button } from '../ui';
import { DiffView } from './DiffView';
import { canMerge, mergeLabel, mergeToast } from './text';

export interface BranchReviewProps {
  projectId: string;
  branch: string;
  base: string;
  tarvixDirty: readonly string[];
  onMerged: () => void;
}

/** One branch's changes against the base, and its merge. */
export function BranchReview({ projectId, branch, base, tarvixDirty, onMerged }: BranchReviewProps) {
  const plainHost = usePlainHostApi();
  const diff = useQuery(queries.branchDiff(plainHost, projectId, branch));
  const merge = useAction((name: string) => mergeBranch(plainHost, projectId, name), {
    onSuccess: (reply, name) => {
      onMerged();
      const { title, description } = mergeToast(name, base, reply);
      toast.success(title, { description });
    },
  });
  return (
    <section aria-label={`Branch ${branch}`} className="flex min-h-0 flex-1 flex-col gap-3">
      <div className="flex items-center justify-between gap-3">
        <h2 title={branch} className="min-w-0 truncate font-mono text-sm">
          {branch}
        </h2>
        <Button
          size="sm"
          disabled={!canMerge({ pending: merge.isPending, tarvixDirty })}
          onClick={() => merge.mutate(branch)}
        >
          {mergeLabel(base)}
        </Button>
      </div>
      {diff.isError && !diff.data ? (
        <p role="alert" className="text-red-600 text-sm dark:text-red-400">
          {describeError(diff.error)}
        </p>
      ) : (
        <DiffView diff={diff.data?.diff ?? ''} />
      )}
    </section>
  );
}
