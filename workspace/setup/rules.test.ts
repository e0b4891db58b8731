import { describe, expect, it } from 'vitest';
import { openSections, type SetupCheck, type SetupReply, setupDescription } from './checks';
import { instructions } from './instructions';

const reply = (statuses: SetupCheck['status'][]): SetupReply => ({
  platform: 'linux',
  claudeLoginCommand: 'claude login',
  checks: ['git', 'identity', 'repo', 'push', 'claude'].map((id, i) => ({
    id,
    status: statuses[i] ?? 'ok',
    detail: '',
  })),
});

describe('set-up description and sections', () => {
  it('reads ready with every section closed when all pass', () => {
    const all = reply(['ok', 'ok', 'ok', 'ok', 'ok']);
    expect(setupDescription(all)).toBe('Everything is ready.');
    expect(openSections(all, null)).toEqual([]);
  });

  it('counts the ready checks and opens exactly the todo ones', () => {
    const some = reply(['ok', 'todo', 'waiting', 'todo', 'ok']);
    expect(setupDescription(some)).toBe(
      '2 of 5 ready. You can read and discuss without these, but agents and sign-off need them.',
    );
    expect(openSections(some, null)).toEqual(['identity', 'push']);
    expect(setupDescription(undefined)).toBe('Tarvix needs a few things on your computer.');
  });

  it("keeps the user's choice over new replies", () => {
    expect(openSections(reply(['todo']), ['claude'])).toEqual(['claude']);
    expect(openSections(reply(['todo']), [])).toEqual([]);
  });
});

describe('instructions', () => {
  const commands = (id: string, platform: string) =>
    instructions(id, platform, 'claude /login').flatMap((piece) =>
      piece.kind === 'command' ? [piece.command] : [],
    );

  it.each([
    ['git', 'win32', ['winget install --id Git.Git -e']],
    ['git', 'darwin', ['xcode-select --install']],
    ['git', 'linux', []],
    ['claude', 'linux', ['claude /login']],
    ['unknown', 'linux', ['claude /login']],
    ['push', 'darwin', ['git push --dry-run']],
  ])('%s on %s gives the commands %j', (id, platform, expected) => {
    expect(commands(id, platform)).toEqual(expected);
  });

  it('names the shell of the platform', () => {
    const first = (platform: string) => instructions('identity', platform, '')[0];
    expect(first('win32')).toEqual({
      kind: 'text',
      text: 'Your name and email are attached to every sign-off. Run both in PowerShell, with your own details:',
    });
    expect(first('darwin')).toMatchObject({ text: expect.stringContaining('in Terminal,') });
    expect(instructions('git', 'linux', '')).toEqual([
      { kind: 'text', text: 'Install git with your package manager, then restart Tarvix.' },
    ]);
  });
});
