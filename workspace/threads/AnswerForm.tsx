import { answerThread, useApi } from '@tarvix/client/api';
import { useAction } from '@tarvix/client/cache';
import { useState } from 'react';
import { Button, Textarea } from '../ui';
import { canSend, MESSAGE_LIMIT } from './rules';
import { ANSWER_AND_RESOLVE, CANCEL } from './text';

interface Props {
  threadId: string;
  /** The text the form opens with. */
  start: string;
  onClose(): void;
  onAnswered?: () => void;
}

/** Posts the text as an answer of the thread's card and resolves the thread, in one call. */
export function AnswerForm({ threadId, start, onClose, onAnswered }: Props) {
  const { api } = useApi();
  const [text, setText] = useState(start);
  const answer = useAction((body: string) => answerThread(api, threadId, body), {
    onSuccess: () => {
      onClose();
      onAnswered?.();
    },
  });
  return (
    <div className="flex flex-col gap-1.5">
      <Textarea
        aria-label="Answer"
        rows={3}
        maxLength={MESSAGE_LIMIT}
        value={text}
        onChange={(event) => setText(event.target.value)}
        className="min-h-0"
      />
      <div className="flex justify-end gap-1.5">
        <Button variant="ghost" size="sm" onClick={onClose}>
          {CANCEL}
        </Button>
        <Button size="sm" disabled={!canSend(text, answer.isPending)} onClick={() => answer.mutate(text)}>
          {ANSWER_AND_RESOLVE}
        </Button>
      </div>
    </div>
  );
}
