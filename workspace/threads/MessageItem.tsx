import type { Member, ThreadMessage } from '@tarvix/client/model';
import { Bot } from 'lucide-react';
import { MarkdownPreview } from '../layer';
import { authorLabel, localDateTime } from './rules';

/** One message: who wrote it and when, then the body (Markdown for an agent, plain lines for a person). */
export function MessageItem({ message, members }: { message: ThreadMessage; members: readonly Member[] }) {
  const byAgent = message.agentRunId !== null;
  return (
    <li className="flex flex-col gap-0.5">
      <div className="flex items-center gap-1 text-[11px] text-zinc-500 dark:text-zinc-400">
        {byAgent && <Bot aria-hidden className="size-3.5" />}
        <span>{`${authorLabel(message, members)} · ${localDateTime(message.createdAt)}`}</span>
      </div>
      {byAgent ? (
        <MarkdownPreview text={message.body} className="[&>:first-child]:mt-0 [&>:last-child]:mb-0" />
      ) : (
        <p className="whitespace-pre-wrap break-words text-sm">{message.body}</p>
      )}
    </li>
  );
}
