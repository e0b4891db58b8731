import { createThread, useApi } from '@tarvix/client/api';
import { useAction } from '@tarvix/client/cache';
import type { ThreadTargetType } from '@tarvix/client/model';
import { useState } from 'react';
import { ModelPicker } from '../runs';
import { Button, Textarea } from '../ui';
import { asksAgent, canSend, MESSAGE_LIMIT } from './rules';
import { NEW_THREAD_PLACEHOLDER, POST } from './text';

interface Props {
  projectId: string;
  targetType: ThreadTargetType;
  targetId: string;
  onAsk(threadId: string, resolve: boolean): void;
}

/** Starts a thread on the target; a first message that mentions an agent asks it on the new thread. */
export function NewThreadForm({ projectId, targetType, targetId, onAsk }: Props) {
  const { api } = useApi();
  const [text, setText] = useState('');
  const start = useAction((body: string) => createThread(api, { projectId, targetType, targetId, body }), {
    onSuccess: (created, body) => {
      // Text typed while the call was out is kept.
      setText((current) => (current === body ? '' : current));
      if (asksAgent(body)) onAsk(created.id, false);
    },
  });
  return (
    <div className="flex flex-col gap-1.5">
      <Textarea
        aria-label="New thread"
        rows={2}
        maxLength={MESSAGE_LIMIT}
        placeholder={NEW_THREAD_PLACEHOLDER}
        value={text}
        onChange={(event) => setText(event.target.value)}
        className="min-h-0"
      />
      <div className="flex items-center gap-1.5">
        <ModelPicker />
        <Button
          size="sm"
          className="ml-auto"
          disabled={!canSend(text, start.isPending)}
          onClick={() => start.mutate(text)}
        >
          {POST}
        </Button>
      </div>
    </div>
  );
}
