import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { type CloudState, Providers, runRecord, startCloud } from './harness.testing';
import { localDateTime } from './labels';
import { RunsTab } from './RunsTab';

let close: (() => Promise<void>) | undefined;
afterEach(async () => {
  cleanup();
  await close?.();
});

async function show(runs: CloudState['runs']) {
  const cloud = await startCloud({ runs, sessions: [], pack: null, cards: [] });
  close = cloud.close;
  render(
    <Providers serverUrl={cloud.url}>
      <RunsTab projectId="P1" layerId="L1" />
    </Providers>,
  );
}

describe('runs tab', () => {
  it('lists runs in the server order with who, when, how long, usage and errors', async () => {
    const started = '2026-05-01T10:00:00.000Z';
    await show([
      runRecord({
        id: 'a',
        kind: 'build_pack',
        startedAt: started,
        endedAt: '2026-05-01T10:00:42.400Z',
        usage: {
          input: 1200,
          output: 300,
          cacheRead: 6000,
          cacheWrite: 800,
          costUsd: 0.0421,
          deltaChars: 900,
        },
      }),
      runRecord({
        id: 'b',
        kind: 'apply_answers',
        status: 'failed',
        actorId: 'someone-gone',
        startedAt: started,
        endedAt: started,
        error: 'The model refused',
      }),
      runRecord({ id: 'c', status: 'running', actorId: 'u-dev', startedAt: started, endedAt: null }),
    ]);
    const entries = within(await screen.findByRole('list', { name: 'Runs' })).getAllByRole('listitem');
    expect(entries).toHaveLength(3);
    const [pack, apply, shape] = entries as [HTMLElement, HTMLElement, HTMLElement];

    // Names show once the project's members have arrived.
    await waitFor(() => expect(shape).toHaveTextContent('Dev'));
    expect(pack).toHaveTextContent(`Build pack Olga · ${localDateTime(started)} · 42s`);
    expect(within(pack).getByText('succeeded')).toBeInTheDocument();
    expect(within(pack).getByText('1.2k in · 300 out')).toBeInTheDocument();
    expect(within(pack).getByText('cache 6.0k / 800')).toBeInTheDocument();
    expect(within(pack).getByText('75% hit')).toHaveClass('text-green-600');
    expect(within(pack).getByText('$0.042 · Δ 900 ch')).toBeInTheDocument();

    // Not a member: no name; a duration of exactly 0 is left out.
    expect(apply).toHaveTextContent(`Apply answers · ${localDateTime(started)}failed`);
    expect(within(apply).getByText('failed')).toHaveClass('bg-red-100');
    expect(within(apply).getByText('The model refused')).toHaveClass('text-red-600');
    expect(within(apply).queryByText(/% hit/)).toBeNull();

    expect(shape).toHaveTextContent(`Shape Dev · ${localDateTime(started)}running`);
    expect(within(shape).getByText('running')).toHaveClass('bg-zinc-100');
  });

  it('says when the layer has no runs', async () => {
    await show([]);
    expect(await screen.findByText('No agent runs on this layer yet.')).toBeInTheDocument();
  });
});
