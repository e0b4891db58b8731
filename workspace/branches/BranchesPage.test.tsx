import { QueryClientProvider } from '@tanstack/react-query';
import { ApiProvider } from '@tarvix/client/api';
import { createQueryClient } from '@tarvix/client/cache';
import type { BranchInfo, MergeReply, RepoReply } from '@tarvix/client/model';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { toast } from 'sonner';
import { afterEach, describe, expect, it } from 'vitest';
import { deadUrl, type Loopback, reply, startLoopback } from '../../client/testing/loopback';
import { Toaster, TooltipProvider } from '../ui';
import { BranchesPage } from './BranchesPage';

// A local host stand-in on a real loopback socket: one checkout with its
// sign-off branches; a merge drops the branch from the list, as the host does.

interface HostState {
  repo: RepoReply;
  base: string;
  branches: BranchInfo[];
  diff: string;
  merge: MergeReply;
  /** Refusals by "METHOD path", as [status, body]. */
  refuse: Record<string, [number, unknown]>;
}

const BRANCH: BranchInfo = {
  name: 'tarvix/sign-off/payments-ux',
  subject: 'Sign off Payments · ux',
  ahead: 1,
  behind: 0,
  date: '2026-12-17T09:30:00+00:00',
};
const OTHER: BranchInfo = {
  name: 'tarvix/inspect',
  subject: 'Maps from the code',
  ahead: 3,
  behind: 2,
  date: '2026-12-16T08:00:00+00:00',
};
const DIFF = 'diff --git a/x.md b/x.md\n--- a/x.md\n+++ b/x.md\n@@ -1 +1 @@\n-Old line\n+New line\n';

function repo(status: Partial<NonNullable<RepoReply['status']>> = {}): RepoReply {
  return {
    configured: true,
    repoPath: '/src/shop',
    status: { branch: 'main', dirty: [], ahead: 0, behind: 0, remote: 'origin', tarvixDirty: [], ...status },
  };
}

let closers: (() => Promise<void>)[] = [];
afterEach(async () => {
  cleanup();
  toast.dismiss();
  await Promise.all(closers.map((close) => close()));
  closers = [];
});

async function startHost(over: Partial<HostState>): Promise<Loopback & { state: HostState }> {
  const state: HostState = {
    repo: repo(),
    base: 'main',
    branches: [BRANCH, OTHER],
    diff: DIFF,
    merge: { pushed: true, pushError: null },
    // Re-indexing needs the code index, which this host does not have.
    refuse: { 'POST /projects/P1/reconcile-refs': [404, { error: 'not_found' }] },
    ...over,
  };
  const server = await startLoopback((req, res) => {
    const url = new URL(req.url, 'http://x');
    const refusal = state.refuse[`${req.method} ${url.pathname}`];
    if (refusal) return reply(res, ...refusal);
    switch (`${req.method} ${url.pathname}`) {
      case 'GET /projects/P1/repo':
        return reply(res, 200, state.repo);
      case 'GET /projects/P1/branches':
        return reply(res, 200, { base: state.base, branches: state.branches });
      case 'GET /projects/P1/branches/diff':
        return url.searchParams.get('branch') === BRANCH.name
          ? reply(res, 200, { diff: state.diff })
          : reply(res, 404, { error: 'branch_not_found' });
      case 'POST /projects/P1/branches/merge': {
        const { branch } = JSON.parse(req.body) as { branch: string };
        state.branches = state.branches.filter((b) => b.name !== branch);
        return reply(res, 200, state.merge);
      }
      case 'POST /projects/P1/fetch':
        return reply(res, 200, { ok: true });
      case 'POST /projects/P1/reconcile-refs':
        return reply(res, 200, { entities: 7, updated: [{ ids: ['a'] }], cards: [] });
      default:
        return reply(res, 404, { error: 'not_found' });
    }
  });
  closers.push(server.close);
  return { ...server, state };
}

function renderPage(hostUrl: string) {
  const user = userEvent.setup();
  render(
    <TooltipProvider>
      <ApiProvider credentials={{ serverUrl: 'http://127.0.0.1:9', token: 'tvx_t' }} hostUrl={hostUrl}>
        <QueryClientProvider client={createQueryClient()}>
          <BranchesPage projectId="P1" navigate={() => undefined} />
        </QueryClientProvider>
      </ApiProvider>
      <Toaster />
    </TooltipProvider>,
  );
  return user;
}

async function open(over: Partial<HostState> = {}) {
  const host = await startHost(over);
  const user = renderPage(host.url);
  await screen.findByRole('list', { name: 'Branches' });
  return { host, user };
}

/** The toast's title and its second line, if any. */
async function toastLines(title: string): Promise<string[]> {
  const shown = (await screen.findByText(title)).closest('[data-sonner-toast]');
  const description = shown?.querySelector('[data-description]')?.textContent;
  return description ? [title, description] : [title];
}

const branchButton = (name: string) => screen.getByRole('button', { name: new RegExp(name) });
const posts = (host: Loopback) =>
  host.received.filter((r) => r.method === 'POST').map((r) => [r.url, r.body]);

describe('branches page', () => {
  it('asks for a linked repository when none is configured', async () => {
    const host = await startHost({ repo: { configured: false, repoPath: null, status: null } });
    renderPage(host.url);
    expect(
      await screen.findByText('Link a local repository to review sign-off branches.'),
    ).toBeInTheDocument();
    expect(screen.queryByText('Sign-off branches')).toBeNull();
  });

  it('lists the branches into the base, reviews one as a diff and merges it', async () => {
    const { host, user } = await open();
    expect(await screen.findByText(/· up to date$/)).toHaveTextContent('into main · up to date');
    expect(branchButton(BRANCH.name)).toHaveTextContent(
      `Sign off Payments · ux · 1 commit · ${new Date(BRANCH.date).toLocaleString()}`,
    );
    expect(branchButton(OTHER.name)).toHaveTextContent('Maps from the code · 3 commits · 2 behind · ');
    expect(screen.getByText('Select a branch to review its changes.')).toBeInTheDocument();

    await user.click(branchButton(BRANCH.name));
    expect(branchButton(BRANCH.name)).toHaveAttribute('aria-pressed', 'true');
    const diff = screen.getByRole('region', { name: 'Diff' });
    expect(await within(diff).findByText('+New line')).toHaveAttribute('data-line', 'added');
    expect(within(diff).getByText('-Old line')).toHaveAttribute('data-line', 'removed');
    expect(within(diff).getByText('@@ -1 +1 @@')).toHaveAttribute('data-line', 'meta');

    await user.click(screen.getByRole('button', { name: 'Merge into main' }));
    expect(await toastLines(`Merged ${BRANCH.name} into main`)).toEqual([
      `Merged ${BRANCH.name} into main`,
      'Pushed to origin',
    ]);
    expect(posts(host)).toContainEqual([
      '/projects/P1/branches/merge',
      JSON.stringify({ branch: BRANCH.name }),
    ]);
    // The selection is cleared and the merged branch leaves the refreshed list.
    expect(screen.getByText('Select a branch to review its changes.')).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByRole('button', { name: new RegExp(BRANCH.name) })).toBeNull());
    expect(branchButton(OTHER.name)).toBeInTheDocument();
  });

  it.each([
    [
      'without an origin',
      repo({ remote: null }),
      { pushed: false, pushError: null },
      'Not pushed: no remote',
    ],
    [
      'whose push fails',
      repo({ behind: 2, ahead: 1 }),
      { pushed: false, pushError: 'rejected: fetch first' },
      'rejected: fetch first',
    ],
  ])(
    'a merge on a checkout %s still merges and says why it was not pushed',
    async (_c, state, merge, second) => {
      const { user } = await open({ repo: state, merge });
      const into = await screen.findByText(/^into/);
      await waitFor(() =>
        expect(into).toHaveTextContent(state.status?.remote ? 'into main · 2↓ 1↑ vs origin' : /^into main$/),
      );
      expect(screen.getByRole('button', { name: 'Fetch from origin' })).toHaveProperty(
        'disabled',
        !state.status?.remote,
      );
      await user.click(branchButton(BRANCH.name));
      await user.click(screen.getByRole('button', { name: 'Merge into main' }));
      expect(await toastLines(`Merged ${BRANCH.name} into main`)).toEqual([
        `Merged ${BRANCH.name} into main`,
        second,
      ]);
    },
  );

  it('with no open branches says how one is made', async () => {
    const host = await startHost({ branches: [] });
    renderPage(host.url);
    expect(
      await screen.findByText('No open sign-off branches. Signing off a layer creates one.'),
    ).toBeInTheDocument();
  });

  it('disables the merge while .tarvix has uncommitted changes, and names them', async () => {
    const { user } = await open({
      repo: repo({ tarvixDirty: ['.tarvix/maps/a.yaml', '.tarvix/glossary.md'] }),
    });
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Uncommitted changes in .tarvix (.tarvix/maps/a.yaml, .tarvix/glossary.md). Sign-off and merge are disabled until they are committed or stashed.',
    );
    await user.click(branchButton(BRANCH.name));
    expect(screen.getByRole('button', { name: 'Merge into main' })).toBeDisabled();
  });

  it.each([
    ['merge_conflict', 'The branch conflicts with the base branch — merge it manually'],
    ['tarvix_dirty', 'Uncommitted changes in .tarvix — commit or stash them first'],
    ['branch_not_found', 'No such branch in the local repo or on origin'],
  ])('a merge refused with %s keeps the branch selected and says why', async (code, text) => {
    const { user } = await open({ refuse: { 'POST /projects/P1/branches/merge': [409, { error: code }] } });
    await user.click(branchButton(BRANCH.name));
    await user.click(screen.getByRole('button', { name: 'Merge into main' }));
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Merge into main' })).toBeEnabled();
    expect(branchButton(BRANCH.name)).toHaveAttribute('aria-pressed', 'true');
  });

  it('fetches from origin, and shows a failed fetch as an error', async () => {
    const { host, user } = await open();
    await user.click(screen.getByRole('button', { name: 'Fetch from origin' }));
    await waitFor(() => expect(posts(host)).toContainEqual(['/projects/P1/fetch', '']));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Fetch from origin' })).toBeEnabled());

    host.state.refuse['POST /projects/P1/fetch'] = [502, { error: 'fetch_failed' }];
    await user.click(screen.getByRole('button', { name: 'Fetch from origin' }));
    expect(await screen.findByText('fetch failed')).toBeInTheDocument();
  });

  it('drops the review of a branch that left the list, as after a merge elsewhere', async () => {
    const { host, user } = await open();
    await user.click(branchButton(BRANCH.name));
    expect(screen.getByRole('button', { name: 'Merge into main' })).toBeInTheDocument();
    host.state.branches = [OTHER];
    // Any successful action refreshes the list.
    await user.click(screen.getByRole('button', { name: 'Fetch from origin' }));
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Merge into main' })).toBeNull());
    expect(screen.getByText('Select a branch to review its changes.')).toBeInTheDocument();
  });

  it('reconciles refs, and shows the refusal of a host that cannot', async () => {
    const { host, user } = await open();
    await user.click(screen.getByRole('button', { name: 'Reconcile refs' }));
    expect(await screen.findByText('Not found')).toBeInTheDocument();

    delete host.state.refuse['POST /projects/P1/reconcile-refs'];
    await user.click(screen.getByRole('button', { name: 'Reconcile refs' }));
    expect(await toastLines('Re-indexed 7 entities')).toEqual([
      'Re-indexed 7 entities',
      '1 planned ref(s) now exist · 0 card(s) for missing refs',
    ]);
  });

  it('says the host is not running instead of listing nothing', async () => {
    renderPage(await deadUrl());
    expect(await screen.findByRole('alert')).toHaveTextContent(
      "The local Tarvix host isn't running — restart the app",
    );
    expect(screen.queryByText('No open sign-off branches. Signing off a layer creates one.')).toBeNull();
  });
});
