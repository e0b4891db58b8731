import { useQuery } from '@tanstack/react-query';
import { useApi } from '@tarvix/client/api';
import { queries } from '@tarvix/client/cache';
import { describeError } from '@tarvix/client/errors';
import type { Member, Run, Usage } from '@tarvix/client/model';
import { Badge, cn, Tooltip } from '../ui';
import { runKindLabel, runMeta, usageCells } from './labels';

interface Props {
  projectId: string;
  layerId: string;
}

/** The layer's agent runs, in the server's order, with what each cost. */
export function RunsTab({ projectId, layerId }: Props) {
  const { api } = useApi();
  const runsQuery = useQuery(queries.runs(api, projectId, layerId));
  const members = useQuery(queries.project(api, projectId)).data?.members ?? [];
  const runs = runsQuery.data;

  if (!runs) {
    return runsQuery.error ? (
      <p className="p-3 text-sm text-zinc-500">{describeError(runsQuery.error)}</p>
    ) : null;
  }
  if (runs.length === 0) return <p className="p-3 text-sm text-zinc-500">No agent runs on this layer yet.</p>;
  return (
    <ul aria-label="Runs" className="divide-y divide-zinc-200 dark:divide-zinc-800">
      {runs.map((run) => (
        <RunEntry key={run.id} run={run} members={members} />
      ))}
    </ul>
  );
}

function RunEntry({ run, members }: { run: Run; members: readonly Member[] }) {
  const actorName = members.find((member) => member.id === run.actorId)?.name ?? null;
  return (
    <li className="space-y-1 px-3 py-2 text-sm">
      <div className="flex items-center gap-2">
        <span className="min-w-0 flex-1 truncate">
          <span className="font-medium">{runKindLabel(run.kind)}</span>{' '}
          <span className="text-xs text-zinc-500">
            {runMeta({ actorName, startedAt: run.startedAt, endedAt: run.endedAt })}
          </span>
        </span>
        <Badge variant={run.status === 'failed' ? 'danger' : 'secondary'}>{run.status}</Badge>
      </div>
      {run.usage && <UsageRow usage={run.usage} />}
      {run.error && <p className="text-xs break-words text-red-600 dark:text-red-400">{run.error}</p>}
    </li>
  );
}

function UsageRow({ usage }: { usage: Usage }) {
  const cells = usageCells(usage);
  return (
    <div className="flex flex-wrap gap-x-3 gap-y-0.5 text-[11px] text-zinc-500 tabular-nums">
      <Tooltip content="Uncached input / output tokens">
        <span>{cells.tokens}</span>
      </Tooltip>
      <Tooltip content="Prompt cache: read / written">
        <span>{cells.cache}</span>
      </Tooltip>
      <span className={cn(cells.goodHit && 'text-green-600 dark:text-green-400')}>{cells.hit}</span>
      <Tooltip content="Prompt size and the part of it that was a delta">
        <span>{cells.prompt}</span>
      </Tooltip>
    </div>
  );
}
