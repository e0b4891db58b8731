import { createQueryClient } from '@tarvix/client/cache';
import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import { toast } from 'sonner';
import { afterEach, describe, expect, it } from 'vitest';
import { type CloudState, Providers, runRecord, startCloud, startHost } from './harness.testing';
import { RunStrip } from './RunStrip';

let closers: (() => Promise<void>)[] = [];
afterEach(async () => {
  cleanup();
  toast.dismiss();
  await Promise.all(closers.map((close) => close()));
  closers = [];
});

async function show(runs: CloudState['runs']) {
  const state: CloudState = { runs, sessions: [], pack: null, cards: [] };
  const cloud = await startCloud(state);
  const host = await startHost({ configured: false });
  closers = [cloud.close, host.close];
  const queryClient = createQueryClient();
  const page = () => (
    <Providers serverUrl={cloud.url} hostUrl={host.url} queryClient={queryClient}>
      <RunStrip projectId="P1" layerId="L1" />
    </Providers>
  );
  const view = render(page());
  /** The server's list changed and its change notice arrived. */
  const listChanged = async (next: CloudState['runs']) => {
    state.runs = next;
    await act(() => queryClient.invalidateQueries({ queryKey: ['runs', 'P1'] }));
  };
  return { host, view, page, listChanged };
}

const running = (id: string, kind: 'shape_layer' | 'build_pack' = 'shape_layer') =>
  runRecord({ id, kind, status: 'running', endedAt: null });

describe('run progress strip', () => {
  it('follows the running run live and announces its end once', async () => {
    const { host, view, page, listChanged } = await show([
      runRecord({ id: 'old' }),
      running('R1'),
      running('R2', 'build_pack'),
    ]);
    const strip = await screen.findByRole('region', { name: 'Run progress' });
    expect(strip).toHaveTextContent('Shape');
    await waitFor(() => expect(host.opened('R1')).toBe(1));
    expect(host.opened('R2')).toBe(0);

    host.emit('R1', { type: 'status', text: 'Reading the draft' });
    host.emit('R1', { type: 'text', text: 'Line one\n' });
    await waitFor(() => expect(strip).toHaveTextContent('Reading the draft'));
    host.emit('R1', { type: 'tool', title: 'Read business.md' });
    host.emit('R1', { type: 'text', text: 'Line two' });
    host.emit('R1', { type: 'output', summary: 'Raised 2 cards' });
    await waitFor(() => expect(strip).toHaveTextContent('Raised 2 cards'));
    expect(within(strip).getByTestId('run-output').textContent).toBe('Line one\nLine two');

    // The run has left the running state in the list, but its end has not come yet.
    await listChanged([runRecord({ id: 'R1' })]);
    expect(screen.getByRole('region', { name: 'Run progress' })).toHaveTextContent('Shape');

    host.emit('R1', { type: 'output', summary: 'Asked about refunds' });
    host.emit('R1', { type: 'done', status: 'succeeded' });
    expect(await screen.findByText('Shape finished. Raised 2 cards Asked about refunds')).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByRole('region', { name: 'Run progress' })).toBeNull());

    // A page built anew that meets the same run running again does not announce it twice.
    toast.dismiss();
    view.unmount();
    await listChanged([running('R1')]);
    render(page());
    await screen.findByRole('region', { name: 'Run progress' });
    await waitFor(() => expect(host.opened('R1')).toBe(2));
    host.emit('R1', { type: 'done', status: 'succeeded' });
    await waitFor(() => expect(screen.queryByRole('region', { name: 'Run progress' })).toBeNull());
    expect(screen.queryByText(/Shape finished/)).toBeNull();
  });

  it('shows a failure with its error and moves on to the next running run', async () => {
    const { host, listChanged } = await show([running('F1', 'build_pack')]);
    await waitFor(() => expect(host.opened('F1')).toBe(1));
    host.emit('F1', { type: 'done', status: 'failed', error: 'No pack input' });
    expect(await screen.findByText('Build pack failed: No pack input')).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByRole('region', { name: 'Run progress' })).toBeNull());
    // The list still shows it running for a moment: it is not followed again.
    await listChanged([running('F1', 'build_pack')]);
    await act(() => new Promise((settled) => setTimeout(settled, 100)));
    expect(host.opened('F1')).toBe(1);

    await listChanged([running('F2')]);
    expect(await screen.findByRole('region', { name: 'Run progress' })).toHaveTextContent('Shape');
    await waitFor(() => expect(host.opened('F2')).toBe(1));
  });

  it('says a run of another machine is running there, and hides once it is over', async () => {
    const { host, listChanged } = await show([running('X1')]);
    await waitFor(() => expect(host.opened('X1')).toBe(1));
    host.emit('X1', { type: 'done', status: 'unknown' });
    const strip = await screen.findByText('running on another machine');
    expect(strip).toBeInTheDocument();
    await listChanged([runRecord({ id: 'X1' })]);
    await waitFor(() => expect(screen.queryByRole('region', { name: 'Run progress' })).toBeNull());
    expect(screen.queryByText(/finished|failed/)).toBeNull();
  });

  it('keeps showing a run whose stream was cut before its end', async () => {
    const { host, listChanged } = await show([running('C1')]);
    await waitFor(() => expect(host.opened('C1')).toBe(1));
    host.emit('C1', { type: 'tool', title: 'Read business.md' });
    const strip = await screen.findByRole('region', { name: 'Run progress' });
    await waitFor(() => expect(strip).toHaveTextContent('Read business.md'));
    host.cut('C1');
    await listChanged([runRecord({ id: 'C1' })]);
    await act(() => new Promise((settled) => setTimeout(settled, 100)));
    expect(screen.getByRole('region', { name: 'Run progress' })).toHaveTextContent('ShapeRead business.md');
    expect(host.opened('C1')).toBe(1);
  });

  it('shows nothing while no run of the layer is running', async () => {
    const { host } = await show([runRecord({ id: 'done-one' })]);
    await act(() => new Promise((settled) => setTimeout(settled, 100)));
    expect(screen.queryByRole('region', { name: 'Run progress' })).toBeNull();
    expect(host.opened('done-one')).toBe(0);
  });
});
