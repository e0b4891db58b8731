import { useQuery } from '@tanstack/react-query';
import { useApi } from '@tarvix/client/api';
import { queries } from '@tarvix/client/cache';
import { describeError } from '@tarvix/client/errors';
import type { InboxItem } from '@tarvix/client/model';
import type { ViewProps } from './slots';

export function Inbox({ projectId, navigate }: ViewProps) {
  const { api } = useApi();
  const inbox = useQuery(queries.inbox(api, projectId));
  const section = (title: string, items: readonly InboxItem[], empty: string) => (
    <section className="flex flex-col gap-1">
      <h2 className="font-medium text-sm">{`${title} (${items.length})`}</h2>
      {items.length === 0 ? (
        <p className="text-sm text-zinc-500 dark:text-zinc-400">{empty}</p>
      ) : (
        <ul className="flex flex-col gap-1">
          {items.map((item) => (
            <li key={item.id}>
              <button
                type="button"
                onClick={() =>
                  navigate({ view: 'node', nodeId: item.nodeId, layer: item.layerKind, cardId: item.id })
                }
                className="flex w-full items-center justify-between gap-3 rounded border border-zinc-200 px-3 py-2 text-left text-sm hover:bg-zinc-50 focus-visible:outline-2 focus-visible:outline-sky-500 dark:border-zinc-800 dark:hover:bg-zinc-900"
              >
                <span className="truncate">{item.title}</span>
                <span className="shrink-0 text-xs text-zinc-500 dark:text-zinc-400">
                  {`${item.nodeTitle} · ${item.layerKind}`}
                </span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
  return (
    <div className="mx-auto flex max-w-3xl flex-col gap-6 p-6">
      <h1 className="font-semibold text-xl">Inbox</h1>
      {inbox.data ? (
        <>
          {section('Assigned to me', inbox.data.assigned, 'Nothing waiting for your answer.')}
          {section(
            'Answered, waiting to be applied',
            inbox.data.pendingApply,
            'No answered cards on layers you own.',
          )}
        </>
      ) : (
        // Until the inbox has answered, empty sections would claim there is nothing waiting.
        inbox.isError && (
          <p role="alert" className="text-red-600 text-sm dark:text-red-400">
            {describeError(inbox.error)}
          </p>
        )
      )}
    </div>
  );
}
