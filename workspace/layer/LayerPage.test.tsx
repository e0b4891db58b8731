import '@testing-library/jest-dom/vitest';
import { EditorView } from '@codemirror/view';
import { createQueryClient } from '@tarvix/client/cache';
import type { Node } from '@tarvix/client/model';
import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { toast } from 'sonner';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { LayerView } from './index';
import {
  type CloudState,
  type HostState,
  layerRecord,
  MEMBERS,
  Providers,
  startCloud,
  startHost,
} from './pageHarness.testing';

const node: Node = {
  id: 'N1',
  projectId: 'P1',
  parentId: null,
  kind: 'product',
  slug: 'p',
  title: 'Product',
  status: 'shaping',
  branch: null,
  layers: [{ id: 'L1', kind: 'business', state: 'draft' }],
};

let closers: (() => Promise<void>)[] = [];
afterEach(async () => {
  cleanup();
  // Toasts live outside the page and would otherwise greet the next test.
  toast.dismiss();
  await Promise.all(closers.map((close) => close()));
  closers = [];
});
beforeAll(async () => {
  // The page and its editor load on demand; loading them here keeps that out of each test's waits.
  await Promise.all([import('./LayerPage'), import('./MarkdownEditor')]);
});

const PUBLISHED = { commit: '0123456789abcdef', branch: 'tarvix/sign-off/p', pushed: true, pushError: null };

async function open(over: Partial<CloudState> = {}, hostOver: Partial<HostState> = {}) {
  const state: CloudState = {
    me: { id: 'u-owner' },
    layer: layerRecord(),
    members: MEMBERS,
    proposals: [],
    ...over,
  };
  const hostState: HostState = { configured: false, publish: PUBLISHED, ...hostOver };
  const cloud = await startCloud(state);
  const host = await startHost(hostState);
  closers = [cloud.close, host.close];
  const user = userEvent.setup();
  const queryClient = createQueryClient();
  render(
    <Providers serverUrl={cloud.url} hostUrl={host.url} queryClient={queryClient}>
      <LayerView
        projectId="P1"
        node={node}
        layerId={state.layer.id}
        cardId={undefined}
        navigate={() => undefined}
      />
    </Providers>,
  );
  await screen.findByRole('region', { name: 'Draft' });
  // The sign-off goes to the local host once the repository is known to be linked.
  await waitFor(() => expect(queryClient.getQueryState(['repo', 'P1'])?.status).toBe('success'));
  await act(() => new Promise((settled) => setTimeout(settled, 0)));
  return { state, cloud, host, user, queryClient };
}

/** The toast's title and its second line, if any. */
async function toastLines(title: string): Promise<string[]> {
  const toast = (await screen.findByText(title)).closest('[data-sonner-toast]');
  const description = toast?.querySelector('[data-description]')?.textContent;
  return description ? [title, description] : [title];
}

function editor(): EditorView {
  const dom = document.querySelector('.cm-editor');
  const view = dom instanceof HTMLElement ? EditorView.findFromDOM(dom) : null;
  if (!view) throw new Error('no editor');
  return view;
}

async function startEditing(user: ReturnType<typeof userEvent.setup>) {
  await user.click(screen.getByRole('button', { name: 'Edit' }));
  await waitFor(() => editor());
}

function type(text: string) {
  const view = editor();
  act(() => view.dispatch({ changes: { from: view.state.doc.length, insert: text } }));
}

const button = (name: string) => screen.queryByRole('button', { name });

describe('layer page', () => {
  it('offers Save and Propose only while the edit differs from the stored draft', async () => {
    const { user } = await open();
    expect(button('Sign off')).toBeEnabled();
    await startEditing(user);
    type(' More.');
    expect(button('Save')).toBeInTheDocument();
    expect(button('Propose')).toBeInTheDocument();
    expect(button('Sign off')).toBeDisabled();

    const view = editor();
    act(() =>
      view.dispatch({ changes: { from: view.state.doc.length - 6, to: view.state.doc.length, insert: '' } }),
    );
    expect(button('Save')).toBeNull();
    expect(button('Propose')).toBeNull();
    expect(button('Sign off')).toBeEnabled();
  });

  it('shows only Propose to a user who may not write, and sends the edit with its base', async () => {
    const { user, cloud } = await open({ me: { id: 'u-dev' } });
    await startEditing(user);
    type('x');
    expect(button('Save')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Propose' }));
    expect(await screen.findByText('Proposal sent to the layer owner')).toBeInTheDocument();
    expect(cloud.actions().map((r) => [r.method, r.url, JSON.parse(r.body)])).toEqual([
      [
        'POST',
        '/proposals',
        { layerId: 'L1', baseHash: 'h1', proposedMd: '# Goal\n\nShip it.\nx', rationale: null, runId: null },
      ],
    ]);
    await waitFor(() => expect(button('Propose')).toBeNull());
    expect(editor().state.doc.toString()).toBe('# Goal\n\nShip it.\n');
  });

  it('keeps the edit and its first base when a save is refused as stale', async () => {
    const { user, cloud, state } = await open();
    await startEditing(user);
    type('a');
    state.layer = { ...state.layer, draftHash: 'h2' };
    state.refuse = { match: /^PUT \/layers\/L1\/draft$/, status: 409, body: { error: 'stale_draft' } };
    type('b');
    await user.click(screen.getByRole('button', { name: 'Save' }));
    expect(
      await screen.findByText('Someone else changed this draft — reload to continue'),
    ).toBeInTheDocument();
    expect(JSON.parse(cloud.actions()[0]!.body)).toEqual({
      draftMd: '# Goal\n\nShip it.\nab',
      baseHash: 'h1',
    });
    expect(editor().state.doc.toString()).toBe('# Goal\n\nShip it.\nab');
    expect(button('Save')).toBeEnabled();
  });

  it('keeps an unsaved edit through a refresh that finds the layer signed off elsewhere', async () => {
    const { user, state, queryClient } = await open();
    await startEditing(user);
    type(' Mine.');
    state.layer = { ...state.layer, state: 'signed_off', blocks: ['already_signed_off'], draftHash: 'h2' };
    await act(() => queryClient.invalidateQueries());
    await waitFor(() => expect(button('Edit')).toBeDisabled());
    expect(document.querySelector('.cm-editor')).toBeNull();
    expect(screen.getByRole('region', { name: 'Draft' })).toHaveTextContent('Ship it. Mine.');
    expect(button('Save')).toBeEnabled();
    expect(button('Propose')).toBeEnabled();
    expect(button('Reopen')).toBeInTheDocument();
  });

  it('signs off anyway over soft blockers only, through the cloud without a repository', async () => {
    const { user, cloud, host } = await open({ layer: layerRecord({ blocks: ['open_upward_cards'] }) });
    expect(screen.getByRole('status')).toHaveTextContent('Sign-off: Open upward cards (can be overridden)');
    await user.click(screen.getByRole('button', { name: 'Sign off anyway' }));
    expect(
      await screen.findByText('Signed off, but not committed: link a local repo to commit'),
    ).toBeInTheDocument();
    expect(cloud.actions().map((r) => [r.url, JSON.parse(r.body)])).toEqual([
      ['/layers/L1/sign-off', { force: true }],
    ]);
    expect(host.publishes()).toEqual([]);
  });

  it('shows hard blockers on a disabled Sign off and the strip', async () => {
    await open({ layer: layerRecord({ blocks: ['open_upward_cards', 'pending_proposals'] }) });
    expect(button('Sign off')).toBeDisabled();
    expect(screen.getByRole('status')).toHaveTextContent(
      'Sign-off: Open upward cards (can be overridden) · Pending proposals must be decided',
    );
  });

  it('locks a signed-off layer: preview only, the commit mark, Reopen', async () => {
    const { user, cloud } = await open({
      layer: layerRecord({
        state: 'signed_off',
        blocks: ['already_signed_off'],
        signedOffCommit: '0123456789abcdef',
      }),
    });
    expect(screen.getByText('signed off')).toBeInTheDocument();
    expect(screen.getByText('0123456')).toBeInTheDocument();
    expect(button('Edit')).toBeDisabled();
    expect(button('Sign off')).toBeNull();
    expect(button('Commit')).toBeNull();
    expect(screen.queryByRole('status')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Reopen' }));
    await waitFor(() => expect(cloud.actions().map((r) => r.url)).toEqual(['/layers/L1/reopen']));
  });

  it('previews an empty draft as Empty in italics', async () => {
    await open({ layer: layerRecord({ draftMd: '', blocks: ['empty_draft'] }) });
    const draft = screen.getByRole('region', { name: 'Draft' });
    expect(within(draft).getByText('Empty').tagName).toBe('EM');
  });

  it('counts pending proposals on the tab; closing a review drops its edited text', async () => {
    const proposal = {
      id: 'p1',
      runId: null,
      createdAt: '2026-01-02T03:04:05Z',
      baseHash: 'h1',
      proposedMd: '# Goal\n\nShip it soon.\n',
      rationale: 'Sooner is better',
    };
    const { user } = await open({ proposals: [proposal] });
    await user.click(await screen.findByRole('tab', { name: 'Proposals (1)' }));
    await user.click(screen.getByRole('button', { name: /Manual proposal/ }));
    await user.click(
      within(screen.getByRole('dialog', { name: 'Review proposal' })).getByRole('button', { name: 'Edit' }),
    );
    expect(button('Accept edited')).toBeInTheDocument();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    await user.click(screen.getByRole('button', { name: /Manual proposal/ }));
    expect(button('Accept')).toBeInTheDocument();
    expect(screen.getByRole('table', { name: 'Changes' })).toBeInTheDocument();
  });

  it('sends a chosen owner at once and keeps showing the stored one', async () => {
    const { user, cloud } = await open({ layer: layerRecord({ ownerId: null }) });
    const owner = screen.getByRole('combobox', { name: 'Owner' });
    expect(owner).toHaveTextContent('No owner');
    await user.click(owner);
    await user.click(await screen.findByRole('option', { name: 'Dev (dev, architect)' }));
    await waitFor(() =>
      expect(cloud.actions().map((r) => [r.method, r.url, r.body])).toEqual([
        ['PUT', '/layers/L1/owner', '{"ownerId":"u-dev"}'],
      ]),
    );
    expect(owner).toHaveTextContent('No owner');
  });
});

describe('signing off with a linked repository', () => {
  it.each([
    {
      name: 'a commit that was pushed',
      blocks: [],
      button: 'Sign off',
      reply: PUBLISHED,
      force: false,
      lines: ['Committed 0123456 on tarvix/sign-off/p and pushed'],
    },
    {
      name: 'a push that failed',
      blocks: [],
      button: 'Sign off',
      reply: { commit: 'fedcba9876543210', branch: 'b', pushed: false, pushError: 'no remote named origin' },
      force: false,
      lines: ['Committed fedcba9 on b', 'no remote named origin'],
    },
    {
      name: 'soft blockers overridden',
      blocks: ['open_upward_cards'],
      button: 'Sign off anyway',
      reply: { commit: 'abcdef0123', branch: 'b', pushed: false, pushError: null },
      force: true,
      lines: ['Committed abcdef0 on b'],
    },
  ])('publishes through the local host: $name', async ({ blocks, button, reply, force, lines }) => {
    const { user, cloud, host } = await open(
      { layer: layerRecord({ blocks }) },
      { configured: true, publish: reply },
    );
    await user.click(screen.getByRole('button', { name: button }));
    expect(await toastLines(lines[0]!)).toEqual(lines);
    const [sent, ...more] = host.publishes();
    expect(more).toEqual([]);
    expect([sent?.url, JSON.parse(sent?.body ?? '')]).toEqual(['/projects/P1/layers/L1/publish', { force }]);
    expect(sent?.headers.authorization).toBe('Bearer tvx_test');
    expect(sent?.headers['x-tarvix-server']).toBe(cloud.url);
    expect(cloud.actions()).toEqual([]);
  });

  it('shows a refused publish as an error and commits nothing', async () => {
    const { user } = await open(
      {},
      { configured: true, refuse: { status: 409, body: { error: 'tarvix_dirty' } } },
    );
    await user.click(screen.getByRole('button', { name: 'Sign off' }));
    expect(
      await screen.findByText('Uncommitted changes in .tarvix — commit or stash them first'),
    ).toBeInTheDocument();
    expect(screen.queryByText(/^Committed/)).toBeNull();
    expect(button('Sign off')).toBeEnabled();
  });

  it('commits a layer signed off without a repository once one is linked', async () => {
    const { user, host } = await open(
      { layer: layerRecord({ state: 'signed_off', blocks: ['already_signed_off'] }) },
      { configured: true },
    );
    await user.click(await screen.findByRole('button', { name: 'Commit' }));
    expect(await toastLines('Committed 0123456 on tarvix/sign-off/p and pushed')).toHaveLength(1);
    expect(host.publishes().map((r) => JSON.parse(r.body))).toEqual([{ force: false }]);
    expect(button('Reopen')).toBeInTheDocument();
  });
});
