import { ApiError } from '../api/apiError';

export const ERROR_TEXTS: Readonly<Record<string, string>> = {
  not_owner: 'Only the layer owner can do this',
  already_signed_off: 'Already signed off',
  empty_draft: 'The draft is empty',
  upper_layer_not_signed_off: 'Upper layers must be signed off first',
  pending_proposals: 'Pending proposals must be decided',
  open_upward_cards: 'Open upward cards (can be overridden)',
  layers_not_signed_off: 'All layers must be signed off',
  no_branch: 'Link a branch first',
  invalid_transition: 'Status can only move one step forward',
  stale_draft: 'Someone else changed this draft — reload to continue',
  layer_signed_off: 'Layer is signed off — reopen it to edit',
  proposal_superseded: 'The draft changed since this proposal was made',
  slug_taken: 'That slug is already used in this project',
  not_a_git_repo: 'Not a git repository',
  not_found: 'Not found',
  unauthorized: 'Invalid token',
  run_in_progress: 'An agent run is already in progress on this layer',
  no_answers_to_apply: 'There are no answered cards to apply',
  repo_not_configured: 'Link a local repository first',
  tarvix_dirty: 'Uncommitted changes in .tarvix — commit or stash them first',
  merge_conflict: 'The branch conflicts with the base branch — merge it manually',
  branch_not_found: 'No such branch in the local repo or on origin',
  invalid_upward_origin: 'Upward cards must target a higher layer',
  sign_off_blocked: 'Sign-off is blocked',
  agent_cannot_see_thread: "That agent can't see this layer — mention an agent of this layer or a lower one",
  agent_layer_not_found: 'This node has no layer for that agent',
  thread_without_layer: "This thread isn't attached to a node or layer",
  not_a_feature: 'Only features can be reconciled',
  impact_on_features_only: 'Only features have an impact',
  card_closed: 'The card is already applied or dismissed',
  server_unreachable: 'Server unreachable — check your connection',
  invalid_otp: 'That code is wrong — check the email and try again',
  otp_expired: 'That code has expired — request a new one',
  too_many_attempts: 'Too many attempts — request a new code',
  too_many_requests: 'Too many requests — wait a minute and try again',
  admin_only: 'Only admins can do this',
  cannot_change_self: "You can't change your own account here",
  user_disabled: 'That user is deactivated',
  last_member: 'A project needs at least one member',
  last_admin: 'A project needs at least one admin',
  project_admin_only: 'Only project admins can manage members',
  outside_tenant: 'Only people from your organization can be added',
  signup_closed: "Your organization doesn't use Tarvix yet",
  not_a_member: "You're not a member of this project",
  email_failed: "The email couldn't be sent",
  host_unreachable: "The local Tarvix host isn't running — restart the app",
};

/** Unknown codes still read as words: 'quota_exceeded' becomes 'quota exceeded'. */
export function codeText(code: string): string {
  return Object.hasOwn(ERROR_TEXTS, code) ? (ERROR_TEXTS[code] ?? code) : code.replaceAll('_', ' ');
}

/** One line for any failure; sign-off blockers win over the reply's own code. */
export function describeError(error: unknown): string {
  if (error instanceof ApiError) {
    const blocks = error.blocks;
    if (blocks.length > 0) return blocks.map(codeText).join(' · ');
    return codeText(error.code ?? error.message);
  }
  if (error instanceof Error && error.message !== '') return error.message;
  if (
    typeof error === 'object' &&
    error !== null &&
    'message' in error &&
    typeof error.message === 'string'
  ) {
    return error.message;
  }
  return String(error);
}
