import { useQuery } from '@tanstack/react-query';
import { useApi } from '@tarvix/client/api';
import { queries } from '@tarvix/client/cache';
import { describeError } from '@tarvix/client/errors';
import type { ThreadTargetType } from '@tarvix/client/model';
import { cn } from '../ui';
import { NewThreadForm } from './NewThreadForm';
import { ThreadPanel } from './ThreadPanel';
import { useAskAgent } from './useAskAgent';

export interface ThreadListProps {
  projectId: string;
  targetType: ThreadTargetType;
  targetId: string;
  /** No outer margin, for a list inside another panel. */
  compact?: boolean;
  /** Runs after "Answer card & resolve" succeeded on one of the threads. */
  onAnswered?: () => void;
}

/**
 * The threads of one target, in the server's order, and the form that starts
 * a new one. The runs the agent was asked for, the typed texts and an open
 * answer form live as long as the list is shown.
 */
export function ThreadList({
  projectId,
  targetType,
  targetId,
  compact = false,
  onAnswered,
}: ThreadListProps) {
  const { api } = useApi();
  const threads = useQuery(queries.threads(api, projectId, targetType, targetId));
  const members = useQuery(queries.project(api, projectId)).data?.members ?? [];
  const { runs, ask } = useAskAgent(projectId);

  return (
    <div className={cn('flex flex-col gap-3', !compact && 'p-3')}>
      {threads.data === undefined && threads.isError && (
        <p role="alert" className="text-sm text-zinc-500">
          {describeError(threads.error)}
        </p>
      )}
      {threads.data?.map((thread) => (
        <ThreadPanel
          key={thread.id}
          thread={thread}
          members={members}
          runId={runs[thread.id]}
          onAsk={ask}
          onAnswered={onAnswered}
        />
      ))}
      <NewThreadForm projectId={projectId} targetType={targetType} targetId={targetId} onAsk={ask} />
    </div>
  );
}
