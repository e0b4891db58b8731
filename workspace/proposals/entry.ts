import type { Proposal } from '@tarvix/client/model';

export function proposalTitle(p: Pick<Proposal, 'runId'>): string {
  return p.runId ? 'Agent proposal' : 'Manual proposal';
}

/** A proposal made from another draft than the one stored now. */
export function isOutdated(p: Pick<Proposal, 'baseHash'>, draftHash: string): boolean {
  return p.baseHash !== draftHash;
}

export function proposalMeta(p: Pick<Proposal, 'createdAt' | 'baseHash'>, draftHash: string): string {
  const at = new Date(p.createdAt);
  const when = Number.isNaN(at.getTime()) ? p.createdAt : at.toLocaleString();
  return isOutdated(p, draftHash) ? `${when} · outdated` : when;
}
