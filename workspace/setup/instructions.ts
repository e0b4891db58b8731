// One piece of a check's instructions, drawn in order.
export type Piece =
  | { kind: 'text'; text: string }
  | { kind: 'command'; command: string }
  | { kind: 'rich'; parts: readonly (string | { code: string })[] }
  | { kind: 'link-repository' };

export const EXAMPLE_EMAIL = 'you@example.com';

export function shellWord(platform: string): string {
  return platform === 'win32' ? 'PowerShell' : 'Terminal';
}

export function instructions(id: string, platform: string, claudeLoginCommand: string): Piece[] {
  const shell = shellWord(platform);
  const text = (value: string): Piece => ({ kind: 'text', text: value });
  const command = (value: string): Piece => ({ kind: 'command', command: value });
  switch (id) {
    case 'git':
      if (platform === 'darwin') {
        return [
          text('Open Terminal, run this and confirm the installer that appears:'),
          command('xcode-select --install'),
        ];
      }
      if (platform === 'win32') {
        return [
          text('Install Git for Windows with the default options, then restart Tarvix. In PowerShell:'),
          command('winget install --id Git.Git -e'),
        ];
      }
      return [text('Install git with your package manager, then restart Tarvix.')];
    case 'identity':
      return [
        text(
          `Your name and email are attached to every sign-off. Run both in ${shell}, with your own details:`,
        ),
        command('git config --global user.name "Your Name"'),
        command(`git config --global user.email "${EXAMPLE_EMAIL}"`),
      ];
    case 'repo':
      return [
        text(
          `Ask a developer for the repository address. In ${shell}, download it into a folder of your choice:`,
        ),
        command('git clone <repository address>'),
        text('Then tell Tarvix the full path of the new folder.'),
        { kind: 'link-repository' },
      ];
    case 'push':
      return [
        text(
          `Ask a developer to give your account write access to the repository. Then, in ${shell}, sign in once by running this inside the repository folder:`,
        ),
        command('git push --dry-run'),
        {
          kind: 'rich',
          parts: [
            'With GitHub, the easiest way to sign in is the GitHub CLI (',
            { code: 'gh auth login' },
            '). For SSH addresses, your SSH key has to be added to your account, and a key with a passphrase has to be loaded with ',
            { code: 'ssh-add' },
            '.',
          ],
        },
      ];
    default:
      return [
        text(
          `Agents run on your own Claude subscription. Run this in ${shell} and finish signing in in the browser:`,
        ),
        command(claudeLoginCommand),
      ];
  }
}
