import { Check, ChevronDown, Circle, CircleDashed } from 'lucide-react';
import { Accordion } from 'radix-ui';
import { type CheckStatus, checkTitle, type SetupReply, statusMark } from './checks';
import { Instructions } from './Instructions';

const markIcon = { ok: Check, todo: Circle, waiting: CircleDashed } as const;

function StatusMark({ status }: { status: CheckStatus }) {
  const Icon = markIcon[status];
  const mark = statusMark[status];
  return <Icon role="img" aria-label={mark.name} className={`size-4 shrink-0 ${mark.colour}`} />;
}

export interface CheckListProps {
  reply: SetupReply;
  open: string[];
  onOpenChange: (open: string[]) => void;
  onLinkRepository: () => void;
}

export function CheckList({ reply, open, onOpenChange, onLinkRepository }: CheckListProps) {
  return (
    <Accordion.Root type="multiple" value={open} onValueChange={onOpenChange} className="flex flex-col gap-1">
      {reply.checks.map((check) => (
        <Accordion.Item
          key={check.id}
          value={check.id}
          className="rounded border border-zinc-200 dark:border-zinc-800"
        >
          <Accordion.Header>
            <Accordion.Trigger className="group flex w-full items-center gap-2 px-3 py-2 text-left font-medium text-sm focus-visible:outline-2 focus-visible:outline-sky-500">
              <StatusMark status={check.status} />
              <span className="flex-1">{checkTitle(check.id)}</span>
              <ChevronDown
                aria-hidden
                className="size-4 text-zinc-500 transition-transform group-data-[state=open]:rotate-180"
              />
            </Accordion.Trigger>
          </Accordion.Header>
          <Accordion.Content className="flex flex-col gap-2 px-3 pb-3 text-sm text-zinc-700 dark:text-zinc-300">
            <p className="text-xs text-zinc-500 dark:text-zinc-400">{check.detail}</p>
            {check.status === 'todo' && (
              <Instructions
                checkId={check.id}
                platform={reply.platform}
                claudeLoginCommand={reply.claudeLoginCommand}
                onLinkRepository={onLinkRepository}
              />
            )}
          </Accordion.Content>
        </Accordion.Item>
      ))}
    </Accordion.Root>
  );
}
