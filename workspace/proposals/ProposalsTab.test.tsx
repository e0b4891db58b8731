import '@testing-library/jest-dom/vitest';
import type { Layer, Proposal } from '@tarvix/client/model';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { toast } from 'sonner';
import { afterEach, describe, expect, it } from 'vitest';
import { type CloudState, layerRecord, MEMBERS, Providers, startCloud } from '../layer/pageHarness.testing';
import { ProposalsTab } from './ProposalsTab';

const agent: Proposal = {
  id: 'p-agent',
  runId: 'run-1',
  createdAt: '2026-01-02T03:04:05Z',
  baseHash: 'h0',
  proposedMd: 'one\nTWO\n',
  rationale: 'Because the second line was wrong.\nSecond line of the reason.',
};
const manual: Proposal = { ...agent, id: 'p-manual', runId: null, baseHash: 'h1', rationale: null };

let close: (() => Promise<void>) | undefined;
afterEach(async () => {
  cleanup();
  // Toasts live outside the page and would otherwise greet the next test.
  toast.dismiss();
  await close?.();
  close = undefined;
});

async function show(layer: Layer, mayDecide: boolean, proposals: Proposal[] = [agent, manual]) {
  const state: CloudState = { me: { id: 'u-owner' }, layer, members: MEMBERS, proposals };
  const cloud = await startCloud(state);
  close = cloud.close;
  const user = userEvent.setup();
  const view = render(
    <Providers serverUrl={cloud.url}>
      <ProposalsTab layer={layer} mayDecide={mayDecide} />
    </Providers>,
  );
  return { state, cloud, user, view };
}

const rows = () =>
  within(screen.getByRole('table', { name: 'Changes' }))
    .getAllByRole('row')
    .map((r) => Array.from(r.children, (c) => `${c.getAttribute('data-row')}:${c.textContent}`).join(' | '));

describe('proposals tab', () => {
  it('lists agent and manual proposals, marks the outdated one, and says when there is none', async () => {
    const layer = layerRecord({ draftMd: 'one\ntwo\n', draftHash: 'h1' });
    await show(layer, true);
    const [first, second] = await screen.findAllByRole('button');
    expect(first).toHaveTextContent('Agent proposal');
    expect(first).toHaveTextContent(`${new Date(agent.createdAt).toLocaleString()} · outdated`);
    expect(first).toHaveTextContent('Because the second line was wrong.');
    expect(second).toHaveTextContent('Manual proposal');
    expect(second).not.toHaveTextContent('outdated');
    cleanup();
    await close?.();
    await show(layer, true, []);
    expect(await screen.findByText('No pending proposals.')).toBeInTheDocument();
  });

  it('lets a user who may not decide read the diff only', async () => {
    const { user } = await show(layerRecord({ draftMd: 'one\ntwo\n' }), false);
    await user.click(await screen.findByRole('button', { name: /Manual proposal/ }));
    expect(rows()).toEqual(['same:one | same:one', 'removed:two | added:TWO']);
    expect(screen.getByText('Only the layer owner can decide.')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Accept|Reject|Edit/ })).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Close' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('follows refreshes of the draft while the dialog is open', async () => {
    const { user, view, cloud } = await show(layerRecord({ draftMd: 'one\ntwo\n' }), true);
    await user.click(await screen.findByRole('button', { name: /Manual proposal/ }));
    view.rerender(
      <Providers serverUrl={cloud.url}>
        <ProposalsTab layer={layerRecord({ draftMd: 'one\nTWO\nthree\n', draftHash: 'h2' })} mayDecide />
      </Providers>,
    );
    await waitFor(() =>
      expect(rows()).toEqual(['same:one | same:one', 'same:TWO | same:TWO', 'removed:three | pad:\u00a0']),
    );
  });

  it('accepts an edited text; a refusal keeps the dialog and the edit', async () => {
    const { user, cloud, state } = await show(layerRecord({ draftMd: 'one\ntwo\n' }), true);
    await user.click(await screen.findByRole('button', { name: /Manual proposal/ }));
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    expect(screen.queryByRole('button', { name: 'Edit' })).toBeNull();
    state.refuse = { match: /accept$/, status: 409, body: { error: 'proposal_superseded' } };
    await user.click(screen.getByRole('button', { name: 'Accept edited' }));
    expect(await screen.findByText('The draft changed since this proposal was made')).toBeInTheDocument();
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Accept edited' })).toBeEnabled();

    await user.click(screen.getByRole('button', { name: 'Accept edited' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(cloud.actions().map((r) => [r.url, JSON.parse(r.body)])).toEqual([
      ['/proposals/p-manual/accept', { editedMd: 'one\nTWO\n' }],
      ['/proposals/p-manual/accept', { editedMd: 'one\nTWO\n' }],
    ]);
  });

  it('accepts with an empty record and rejects without a body', async () => {
    const { user, cloud } = await show(layerRecord(), true);
    await user.click(await screen.findByRole('button', { name: /Manual proposal/ }));
    await user.click(screen.getByRole('button', { name: 'Accept' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await user.click(screen.getByRole('button', { name: /Agent proposal/ }));
    await user.click(screen.getByRole('button', { name: 'Reject' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(cloud.actions().map((r) => [r.url, r.body])).toEqual([
      ['/proposals/p-manual/accept', '{}'],
      ['/proposals/p-agent/reject', ''],
    ]);
  });
});
