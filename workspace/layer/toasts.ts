import type { PublishReply } from '@tarvix/client/model';

export const PROPOSAL_SENT = 'Proposal sent to the layer owner';
export const SIGNED_OFF_NOT_COMMITTED = 'Signed off, but not committed: link a local repo to commit';

export interface ToastText {
  title: string;
  /** The toast's second line. */
  description?: string;
}

export function publishToast(
  reply: Pick<PublishReply, 'commit' | 'branch' | 'pushed' | 'pushError'>,
): ToastText {
  const title = `Committed ${reply.commit.slice(0, 7)} on ${reply.branch}${reply.pushed ? ' and pushed' : ''}`;
  return reply.pushError ? { title, description: reply.pushError } : { title };
}
