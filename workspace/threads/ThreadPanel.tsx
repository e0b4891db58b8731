import { resolveThread, useApi } from '@tarvix/client/api';
import { useRunEvents } from '@tarvix/client/cache';
import type { Member, Thread } from '@tarvix/client/model';
import { LoaderCircle } from 'lucide-react';
import { useState } from 'react';
import { cn } from '../ui';
import { AnswerForm } from './AnswerForm';
import { MessageItem } from './MessageItem';
import { ReplyForm } from './ReplyForm';
import { ResolveControl } from './ResolveControl';
import { agentLine, answerStart, type ResolveChoice } from './rules';
import { AGENT_REPLYING, agentFailed } from './text';

interface Props {
  thread: Thread;
  members: readonly Member[];
  /** The agent run last started on this thread from this list, followed while it runs. */
  runId: string | undefined;
  onAsk(threadId: string, resolve: boolean): void;
  onAnswered?: () => void;
}

export function ThreadPanel({ thread, members, runId, onAsk, onAnswered }: Props) {
  const { api } = useApi();
  const stream = useRunEvents(runId);
  const line = agentLine(runId, stream);
  const [answerOpen, setAnswerOpen] = useState(false);
  const resolved = thread.resolvedAt !== null;

  // Outside the action runner: no busy state, no toast; the thread list shows
  // the change when it refreshes on the thread's change notice.
  const setResolved = (value: boolean) => {
    resolveThread(api, thread.id, value).catch(() => undefined);
  };
  const choose = (choice: ResolveChoice) => {
    if (choice === 'resolve') setResolved(true);
    else if (choice === 'answer') setAnswerOpen(true);
    else onAsk(thread.id, true);
  };

  return (
    <article
      aria-label={resolved ? 'Resolved thread' : 'Thread'}
      className={cn(
        'flex flex-col gap-2 rounded-md border border-zinc-200 p-2.5 dark:border-zinc-800',
        resolved && 'opacity-60',
      )}
    >
      <ol className="flex flex-col gap-2">
        {thread.messages.map((message) => (
          <MessageItem key={message.id} message={message} members={members} />
        ))}
      </ol>
      {line?.kind === 'replying' && (
        <p role="status" className="flex items-center gap-1.5 text-xs text-zinc-500 dark:text-zinc-400">
          <LoaderCircle aria-hidden className="size-3.5 animate-spin" />
          {AGENT_REPLYING}
        </p>
      )}
      {line?.kind === 'failed' && (
        <p role="alert" className="text-xs text-red-600 dark:text-red-400">
          {agentFailed(line.error)}
        </p>
      )}
      {answerOpen && (
        <AnswerForm
          threadId={thread.id}
          start={answerStart(thread)}
          onClose={() => setAnswerOpen(false)}
          onAnswered={onAnswered}
        />
      )}
      <ReplyForm
        threadId={thread.id}
        onAsk={onAsk}
        resolveControl={
          <ResolveControl
            resolved={resolved}
            targetType={thread.targetType}
            replying={line?.kind === 'replying'}
            onReopen={() => setResolved(false)}
            onChoose={choose}
          />
        }
      />
    </article>
  );
}
