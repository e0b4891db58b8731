import type { Card, Member } from '@tarvix/client/model';
import { ArrowUp, ChevronRight } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { CardThreads } from '../threads';
import { Badge, cn } from '../ui';
import { AnswerForm } from './AnswerForm';
import { CardAnswers } from './CardAnswers';
import { isClosed } from './rules';

interface Props {
  projectId: string;
  card: Card;
  members: readonly Member[];
  expanded: boolean;
  onToggle(): void;
  /** The card the route points at: brought into view when first shown. */
  focused: boolean;
  /** Runs once the card was answered, here or through its discussion. */
  onAnswered(cardId: string): void;
}

export function CardPanel({ projectId, card, members, expanded, onToggle, focused, onAnswered }: Props) {
  const [text, setText] = useState('');
  const [discussing, setDiscussing] = useState(false);
  const closed = isClosed(card);
  const ref = useRef<HTMLElement>(null);
  useEffect(() => {
    if (focused) ref.current?.scrollIntoView({ block: 'nearest' });
  }, [focused]);

  const bodyId = `card-${card.id}`;
  return (
    <article
      ref={ref}
      aria-label={card.title}
      className={cn('rounded-md border border-zinc-200 dark:border-zinc-800', closed && 'opacity-60')}
    >
      <button
        type="button"
        aria-expanded={expanded}
        aria-controls={expanded ? bodyId : undefined}
        onClick={onToggle}
        className="flex w-full items-start gap-1.5 rounded-md px-2 py-1.5 text-left hover:bg-zinc-50 focus-visible:outline-2 focus-visible:outline-sky-500 dark:hover:bg-zinc-900"
      >
        <ChevronRight
          aria-hidden
          className={cn(
            'mt-0.5 size-3.5 shrink-0 text-zinc-400 transition-transform',
            expanded && 'rotate-90',
          )}
        />
        {card.originLayerId !== null && (
          <ArrowUp
            role="img"
            aria-label="Raised upward"
            className="mt-0.5 size-3.5 shrink-0 text-amber-500"
          />
        )}
        <span className="min-w-0 flex-1 text-sm font-medium break-words">{card.title}</span>
        <Badge variant={card.status === 'open' ? 'outline' : 'default'} className="shrink-0">
          {card.status}
        </Badge>
      </button>
      {expanded && (
        <div id={bodyId} className="flex flex-col gap-2 px-2 pb-2">
          <CardAnswers card={card} members={members} />
          {!closed && (
            <AnswerForm
              card={card}
              members={members}
              text={text}
              onText={setText}
              discussing={discussing}
              onDiscuss={() => setDiscussing((d) => !d)}
              onAnswered={onAnswered}
            />
          )}
          {!closed && discussing && (
            <CardThreads projectId={projectId} cardId={card.id} onAnswered={() => onAnswered(card.id)} />
          )}
        </div>
      )}
    </article>
  );
}
