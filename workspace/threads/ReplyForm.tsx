import { postThreadMessage, useApi } from '@tarvix/client/api';
import { useAction } from '@tarvix/client/cache';
import { type ReactNode, useState } from 'react';
import { ModelPicker } from '../runs';
import { Button } from '../ui';
import { GrowingTextarea } from './GrowingTextarea';
import { asksAgent, canSend, MESSAGE_LIMIT } from './rules';
import { REPLY, REPLY_PLACEHOLDER } from './text';

interface Props {
  threadId: string;
  /** The resolve control, drawn beside the model picker. */
  resolveControl: ReactNode;
  onAsk(threadId: string, resolve: boolean): void;
}

/** A person's reply; one that mentions an agent also asks the agent to reply. */
export function ReplyForm({ threadId, resolveControl, onAsk }: Props) {
  const { api } = useApi();
  const [text, setText] = useState('');
  const reply = useAction((body: string) => postThreadMessage(api, threadId, { body, agentRunId: null }), {
    onSuccess: (_r, body) => {
      // Text typed while the call was out is kept.
      setText((current) => (current === body ? '' : current));
      if (asksAgent(body)) onAsk(threadId, false);
    },
  });
  return (
    <div className="flex flex-col gap-1.5">
      <GrowingTextarea
        aria-label="Reply"
        maxLength={MESSAGE_LIMIT}
        placeholder={REPLY_PLACEHOLDER}
        value={text}
        onChange={(event) => setText(event.target.value)}
      />
      <div className="flex items-center gap-1.5">
        <ModelPicker />
        {resolveControl}
        <Button
          size="sm"
          className="ml-auto"
          disabled={!canSend(text, reply.isPending)}
          onClick={() => reply.mutate(text)}
        >
          {REPLY}
        </Button>
      </div>
    </div>
  );
}
