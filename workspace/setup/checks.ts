export type CheckStatus = 'ok' | 'todo' | 'waiting';

export interface SetupCheck {
  id: string;
  status: CheckStatus;
  detail: string;
}

export interface SetupReply {
  platform: string;
  claudeLoginCommand: string;
  checks: readonly SetupCheck[];
}

const titles: Record<string, string> = {
  git: 'Git is installed',
  identity: 'Git knows who you are',
  repo: 'The project repository is on this computer',
  push: 'You can push to the repository',
  claude: 'Claude is signed in',
};

export function checkTitle(id: string): string {
  return titles[id] ?? id;
}

export const statusMark: Record<CheckStatus, { name: string; colour: string }> = {
  ok: { name: 'Done', colour: 'text-green-600 dark:text-green-500' },
  todo: { name: 'To do', colour: 'text-amber-500' },
  waiting: { name: 'Waiting', colour: 'text-zinc-400 dark:text-zinc-500' },
};

export function setupDescription(reply: SetupReply | undefined): string {
  if (!reply) return 'Tarvix needs a few things on your computer.';
  const ready = reply.checks.filter((check) => check.status === 'ok').length;
  const total = reply.checks.length;
  if (ready === total) return 'Everything is ready.';
  return `${ready} of ${total} ready. You can read and discuss without these, but agents and sign-off need them.`;
}

// Sections follow the reply (open where there is work to do) until the user
// folds or unfolds one; from then on the user's choice stands.
export function openSections(reply: SetupReply | undefined, userChoice: readonly string[] | null): string[] {
  if (userChoice) return [...userChoice];
  return (reply?.checks ?? []).filter((check) => check.status === 'todo').map((check) => check.id);
}

export function setupBodyWithoutReply(failed: boolean): string {
  return failed ? "The local Tarvix host isn't running. Restart the app." : 'Checking…';
}
