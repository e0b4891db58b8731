import { ApiError } from '@tarvix/client/api';
import { describe, expect, it } from 'vitest';
import { inspectionState, stepLooks } from './inspection';
import { isOnboarding, navEntries, shortCount } from './navigation';
import { projectUnavailable } from './projectAccess';
import { repoButtonText } from './repoButton';
import { projectRoles } from './text';

describe('repoButtonText', () => {
  it.each([
    [
      { configured: true, repoPath: '/home/me/shop', status: { branch: 'main', dirty: [], behind: 0 } },
      'shop · main',
    ],
    [
      { configured: true, repoPath: 'shop', status: { branch: 'dev', dirty: ['a'], behind: 3 } },
      'shop · dev ● ↓3',
    ],
    [{ configured: true, repoPath: '/x/y/', status: null }, ' · ?'],
    [{ configured: true, repoPath: '/r/app', status: { dirty: [], behind: 2 } }, 'app · ? ↓2'],
  ])('%j reads %j', (repo, text) => {
    expect(repoButtonText(repo, true)).toBe(text);
  });

  it('asks to link, or says the host is offline', () => {
    expect(repoButtonText({ configured: false }, true)).toBe('Link local repo');
    expect(repoButtonText(undefined, false)).toBe('host offline');
  });
});

describe('navigation', () => {
  it.each([
    [undefined, undefined, true],
    [[{}], [{ source: 'code' }], true],
    [[{}, {}], undefined, false],
    [[{}], [{ source: 'tarvix' }], false],
  ])('nodes %j and entities %j: onboarding %s', (nodes, entities, result) => {
    expect(isOnboarding(nodes, entities)).toBe(result);
  });

  it('keeps Get started while its view is shown and hides repository views without a repository', () => {
    const base = { onboarding: false, repoConfigured: false, assigned: 0, branches: 0 };
    expect(navEntries({ ...base, view: 'inbox' }).map((e) => e.label)).toEqual(['Inbox']);
    expect(navEntries({ ...base, view: 'start' }).map((e) => e.label)).toEqual(['Get started', 'Inbox']);
    const full = navEntries({ ...base, view: 'node', repoConfigured: true, assigned: 2, branches: 1 });
    expect(full).toEqual([
      { view: 'inbox', label: 'Inbox', badge: { count: 2, style: 'primary' } },
      { view: 'branches', label: 'Sign-off branches', badge: { count: 1, style: 'secondary' } },
      { view: 'map', label: 'Map' },
    ]);
  });

  it.each([
    [999, '999'],
    [1000, '1.0k'],
    [12_345, '12.3k'],
  ])('%i reads %s', (count, text) => {
    expect(shortCount(count)).toBe(text);
  });

  it('lists roles with admin last', () => {
    expect(projectRoles({ roles: ['po', 'dev'], isAdmin: true })).toBe('po, dev, admin');
  });
});

describe('inspectionState', () => {
  const base = { linked: true, runId: 'r1', branchNames: [] as string[] };

  it('reports progress while running', () => {
    const state = inspectionState({
      ...base,
      events: [
        { type: 'status', text: 'Reading' },
        ...Array.from({ length: 5 }, (_, i) => ({ type: 'tool', title: `t${i}` })),
        { type: 'text', text: 'x' },
        { type: 'output', summary: 'map' },
        { type: 'output', summary: 'glossary' },
      ],
    });
    expect(state.running).toBe(true);
    expect(state.statusText).toBe('Reading…');
    expect(state.progress).toEqual(['t1', 't2', 't3', 't4', '✓ map', '✓ glossary']);
    expect(stepLooks(state)).toEqual(['done', 'active', 'faded']);
  });

  it.each([
    [{ type: 'done', status: 'failed', error: 'no claude' }, 'The inspection failed: no claude', false],
    [{ type: 'done', status: 'cancelled' }, 'The inspection cancelled.', false],
    [{ type: 'done', status: 'unknown' }, null, false],
    [{ type: 'done', status: 'succeeded' }, null, true],
  ])('a done event %j gives failure %j', (done, failure, inspected) => {
    const state = inspectionState({ ...base, events: [{ type: 'status', text: 'x' }, done] });
    expect(state.running).toBe(false);
    expect(state.failure).toBe(failure);
    expect(state.inspected).toBe(inspected);
  });

  it('stops running when the stream is cut before its done event', () => {
    const events = [
      { type: 'status', text: 'Reading' },
      { type: 'tool', title: 'read' },
    ];
    expect(inspectionState({ ...base, events, streamEnded: false }).running).toBe(true);
    const cut = inspectionState({ ...base, events, streamEnded: true });
    expect(cut).toMatchObject({ running: false, inspected: false, failure: null });
    expect(stepLooks(cut)).toEqual(['done', 'active', 'faded']);
  });

  it('counts the inspect branch as inspected, and starts without events as not running', () => {
    const state = inspectionState({ ...base, events: [], branchNames: ['tarvix/inspect'] });
    expect(state).toMatchObject({ running: false, inspected: true, statusText: 'Starting…' });
    expect(stepLooks(state)).toEqual(['done', 'done', 'active']);
    expect(stepLooks({ ...state, linked: false, inspected: false })).toEqual(['active', 'faded', 'faded']);
  });
});

describe('projectUnavailable', () => {
  const project = { name: 'Shop' };
  it.each([
    ['loading', undefined, null, false],
    ['loaded', project, null, false],
    ['refused before loading', undefined, new ApiError(403, { error: 'not_a_member' }), true],
    ['unreachable before loading', undefined, new ApiError(0, { error: 'server_unreachable' }), true],
    ['removed while open', project, new ApiError(403, { error: 'not_a_member' }), true],
    ['deleted while open', project, new ApiError(404, { error: 'not_found' }), true],
    ['unreachable while open', project, new ApiError(0, { error: 'server_unreachable' }), false],
    ['a server fault while open', project, new ApiError(502, {}), false],
  ])('%s: %s', (_, data, error, unavailable) => {
    expect(projectUnavailable({ data, error })).toBe(unavailable);
  });
});
