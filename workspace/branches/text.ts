import type { BranchInfo, MergeReply, ReconcileRefsReply, RepoStatus } from '@tarvix/client/model';

export const NOT_CONFIGURED = 'Link a local repository to review sign-off branches.';
export const NO_BRANCHES = 'No open sign-off branches. Signing off a layer creates one.';
export const SELECT_BRANCH = 'Select a branch to review its changes.';
export const FETCH_TOOLTIP = 'Fetch from origin';
export const RECONCILE_LABEL = 'Reconcile refs';
export const RECONCILE_TOOLTIP =
  'Re-index the checkout and reconcile planned refs in feature impacts (run after merging)';

export interface ToastText {
  title: string;
  /** The toast's second line. */
  description?: string;
}

type OriginStatus = Pick<RepoStatus, 'remote' | 'ahead' | 'behind'>;

/** What follows the base branch's name: the checkout against origin, or nothing without an origin. */
export function originText(status: OriginStatus | null | undefined): string {
  if (!status?.remote) return '';
  if (status.behind > 0 || status.ahead > 0) return ` · ${status.behind}↓ ${status.ahead}↑ vs origin`;
  return ' · up to date';
}

export function hasOrigin(status: OriginStatus | null | undefined): boolean {
  return Boolean(status?.remote);
}

export function dirtyWarning(paths: readonly string[]): string {
  return `Uncommitted changes in .tarvix (${paths.join(', ')}). Sign-off and merge are disabled until they are committed or stashed.`;
}

/** Local date and time; a date the host sent in a form we cannot read shows as sent. */
export function localDateTime(date: string): string {
  const parsed = new Date(date);
  return Number.isNaN(parsed.getTime()) ? date : parsed.toLocaleString();
}

/** The muted line under a branch's name. */
export function branchDetail(
  branch: Pick<BranchInfo, 'subject' | 'ahead' | 'behind' | 'date'>,
  formatDate: (date: string) => string = localDateTime,
): string {
  const commits = `${branch.ahead} commit${branch.ahead === 1 ? '' : 's'}`;
  const behind = branch.behind > 0 ? ` · ${branch.behind} behind` : '';
  return `${branch.subject} · ${commits}${behind} · ${formatDate(branch.date)}`;
}

export function mergeLabel(base: string): string {
  return `Merge into ${base}`;
}

export function mergeToast(
  branch: string,
  base: string,
  reply: Pick<MergeReply, 'pushed' | 'pushError'>,
): ToastText {
  const title = `Merged ${branch} into ${base}`;
  if (reply.pushed) return { title, description: 'Pushed to origin' };
  return { title, description: reply.pushError ? reply.pushError : 'Not pushed: no remote' };
}

export function reconcileToast(reply: Pick<ReconcileRefsReply, 'entities' | 'updated' | 'cards'>): ToastText {
  const title = `Re-indexed ${reply.entities} entities`;
  const refs = reply.updated.reduce((total, record) => total + record.ids.length, 0);
  const cards = reply.cards.length;
  if (refs > 0 || cards > 0) {
    return { title, description: `${refs} planned ref(s) now exist · ${cards} card(s) for missing refs` };
  }
  return { title, description: 'All impact refs match the code' };
}

export interface MergeState {
  pending: boolean;
  tarvixDirty: readonly string[];
}

export function canMerge({ pending, tarvixDirty }: MergeState): boolean {
  return !pending && tarvixDirty.length === 0;
}

export function canFetch(status: OriginStatus | null | undefined, pending: boolean): boolean {
  return hasOrigin(status) && !pending;
}
