import { answerCard, dismissCard, setCardAssignee, useApi } from '@tarvix/client/api';
import { useAction } from '@tarvix/client/cache';
import type { Card, Member } from '@tarvix/client/model';
import { MessagesSquare, X } from 'lucide-react';
import { toast } from 'sonner';
import { Button, Select, Textarea, Tooltip } from '../ui';
import { answerProblem, assignPlaceholder, isBlank } from './rules';

interface Props {
  card: Pick<Card, 'id' | 'assigneeId' | 'suggestedAssigneeRole'>;
  members: readonly Member[];
  /** Kept by the panel, so that it outlives a collapse. */
  text: string;
  onText(text: string): void;
  discussing: boolean;
  onDiscuss(): void;
  /** Runs once the answer was taken. */
  onAnswered(cardId: string): void;
}

export function AnswerForm({ card, members, text, onText, discussing, onDiscuss, onAnswered }: Props) {
  const { api } = useApi();
  const answer = useAction((body: string) => answerCard(api, card.id, body), {
    // A text typed while the call was out stays; only the text that was sent is cleared.
    onSuccess: (_r, sent) => {
      if (text === sent) onText('');
      onAnswered(card.id);
    },
  });

  const send = () => {
    if (isBlank(text) || answer.isPending) return;
    const problem = answerProblem(text);
    if (problem) toast.error(problem);
    else answer.mutate(text);
  };

  return (
    <div className="flex flex-col gap-2">
      <Textarea
        aria-label="Answer"
        placeholder="Answer…"
        rows={2}
        className="min-h-0"
        value={text}
        onChange={(e) => onText(e.target.value)}
      />
      <div className="flex items-center gap-1">
        <Select
          aria-label="Assignee"
          // The empty value keeps the choice controlled while nobody is assigned.
          value={card.assigneeId ?? ''}
          onValueChange={(assigneeId) => {
            // Outside the action runner: the new assignee shows once the card refreshes.
            setCardAssignee(api, card.id, assigneeId).catch(() => undefined);
          }}
          placeholder={assignPlaceholder(card)}
          options={members.map((m) => ({ value: m.id, label: m.name }))}
          className="h-8 min-w-0 flex-1"
        />
        <Tooltip content="Discuss">
          <Button
            variant="ghost"
            size="icon"
            aria-label="Discuss"
            aria-pressed={discussing}
            onClick={onDiscuss}
          >
            <MessagesSquare aria-hidden className="size-4" />
          </Button>
        </Tooltip>
        <Tooltip content="Dismiss">
          <Button
            variant="ghost"
            size="icon"
            aria-label="Dismiss"
            onClick={() => {
              // Outside the action runner, without confirmation: the list follows the change notice.
              dismissCard(api, card.id).catch(() => undefined);
            }}
          >
            <X aria-hidden className="size-4" />
          </Button>
        </Tooltip>
        <Button size="sm" disabled={isBlank(text) || answer.isPending} onClick={send}>
          Answer
        </Button>
      </div>
    </div>
  );
}
