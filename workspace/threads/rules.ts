import type { RunStream } from '@tarvix/client/cache';
import { runProgress } from '@tarvix/client/cache';
import type { Member, Thread, ThreadMessage, ThreadTargetType } from '@tarvix/client/model';
import { mentionedAgent } from '@tarvix/client/model';
import { AGENT_LABEL, RESOLVE, RESOLVE_INTO_ANSWER, RESOLVE_INTO_PROPOSAL, UNKNOWN_AUTHOR } from './text';

/** The longest message the cloud server takes, in UTF-16 code units (as a text area's maxLength counts). */
export const MESSAGE_LIMIT = 8000;

/** A form may send while its text is not blank and no call of it is out. */
export function canSend(text: string, pending: boolean): boolean {
  return !pending && text.trim() !== '';
}

/** Whether a posted text should have an agent answer it; the host decides which one. */
export function asksAgent(text: string): boolean {
  return mentionedAgent(text) !== null;
}

/** "agent" for an agent's message, else the author's member name, or "unknown" for someone no longer a member. */
export function authorLabel(
  message: Pick<ThreadMessage, 'authorId' | 'agentRunId'>,
  members: readonly Member[],
) {
  if (message.agentRunId !== null) return AGENT_LABEL;
  return members.find((member) => member.id === message.authorId)?.name ?? UNKNOWN_AUTHOR;
}

/** A time stamp in the user's local date and time; one that does not parse is shown as it came. */
export function localDateTime(stamp: string): string {
  const date = new Date(stamp);
  return Number.isNaN(date.getTime()) ? stamp : date.toLocaleString();
}

/** The answer form starts with the thread's last message, whoever wrote it. */
export function answerStart(thread: Pick<Thread, 'messages'>): string {
  return thread.messages.at(-1)?.body ?? '';
}

/** What the agent's progress line of a followed run says. */
export type AgentLine = { kind: 'replying' } | { kind: 'failed'; error: string } | null;

/**
 * Replying until the run's `done` event; a failed run says why, any other end
 * says nothing (the reply arrives as a message). A stream cut before `done`
 * shows nothing rather than a reply that never ends.
 */
export function agentLine(runId: string | null | undefined, stream: RunStream): AgentLine {
  if (!runId) return null;
  const { done } = runProgress(stream.events);
  if (done) return done.status === 'failed' ? { kind: 'failed', error: done.error ?? '' } : null;
  return stream.end === 'cut' ? null : { kind: 'replying' };
}

export type ResolveChoice = 'resolve' | 'answer' | 'proposal';

export interface ResolveItem {
  choice: ResolveChoice;
  label: string;
  disabled: boolean;
}

/** The resolve menu of an open thread: the answer only for a card's thread, the agent's proposal not while it replies. */
export function resolveItems(targetType: ThreadTargetType, replying: boolean): ResolveItem[] {
  return [
    { choice: 'resolve', label: RESOLVE, disabled: false },
    ...(targetType === 'card'
      ? [{ choice: 'answer' as const, label: RESOLVE_INTO_ANSWER, disabled: false }]
      : []),
    { choice: 'proposal', label: RESOLVE_INTO_PROPOSAL, disabled: replying },
  ];
}
