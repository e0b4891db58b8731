import type { Layer, Node } from '@tarvix/client/model';
import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { toast } from 'sonner';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  type CloudState,
  type HostState,
  layerRecord,
  nodeRecord,
  Providers,
  runRecord,
  sessionRecord,
  startCloud,
  startHost,
} from './harness.testing';
import { LayerToolbar } from './LayerToolbar';
import { ModelPicker } from './ModelPicker';

let closers: (() => Promise<void>)[] = [];
beforeEach(() => localStorage.clear());
afterEach(async () => {
  cleanup();
  toast.dismiss();
  await Promise.all(closers.map((close) => close()));
  closers = [];
});

interface Setup {
  cloud?: Partial<CloudState>;
  host?: Partial<HostState>;
  node?: Partial<Node>;
  layer?: Partial<Layer>;
}

async function show({ cloud: cloudOver, host: hostOver, node, layer }: Setup = {}) {
  const cloudState: CloudState = { runs: [], sessions: [], pack: null, cards: [], ...cloudOver };
  const hostState: HostState = { configured: false, ...hostOver };
  const cloud = await startCloud(cloudState);
  const host = await startHost(hostState);
  closers = [cloud.close, host.close];
  render(
    <Providers serverUrl={cloud.url} hostUrl={host.url}>
      <LayerToolbar projectId="P1" node={nodeRecord(node)} layer={layerRecord(layer)} />
    </Providers>,
  );
  const toolbar = await screen.findByRole('toolbar', { name: 'Agent' });
  // Let the first replies land, so the buttons show their settled state.
  await waitFor(() => expect(cloud.received.some((r) => r.url.startsWith('/sessions'))).toBe(true));
  await act(() => new Promise((settled) => setTimeout(settled, 50)));
  return { cloud, host, cloudState, hostState, toolbar, user: userEvent.setup() };
}

const button = (name: string | RegExp) => screen.getByRole('button', { name });

describe('layer toolbar', () => {
  it('starts runs on the local host with the chosen model', async () => {
    localStorage.setItem('tarvix.agentModel', 'haiku');
    const { host, user } = await show({ cloud: { cards: [{ id: 'c1', status: 'answered' }] } });
    // The starts share one pending state: each waits for the one before.
    for (const [n, name] of ['Shape', 'Apply 1 answer', 'Build pack'].entries()) {
      const start = await screen.findByRole('button', { name });
      await waitFor(() => expect(start).toBeEnabled());
      await user.click(start);
      await waitFor(() => expect(host.posts()).toHaveLength(n + 1));
    }
    expect(host.posts().map((p) => [p.url, JSON.parse(p.body), p.headers['x-tarvix-model']])).toEqual([
      ['/runs', { projectId: 'P1', layerId: 'L1', kind: 'shape_layer' }, 'haiku'],
      ['/runs', { projectId: 'P1', layerId: 'L1', kind: 'apply_answers' }, 'haiku'],
      ['/runs', { projectId: 'P1', layerId: 'L1', kind: 'build_pack' }, 'haiku'],
    ]);
  });

  it.each([
    [
      'a run of the layer is running',
      { cloud: { runs: [runRecord({ status: 'running', endedAt: null })] } },
      true,
      true,
    ],
    ['the layer is signed off', { layer: { state: 'signed_off' as const } }, true, false],
    ['nothing holds it', {}, false, false],
  ])('while %s, Shape and the pack button follow', async (_what, setup, shapeOff, packOff) => {
    await show(setup);
    await waitFor(() => expect(button('Shape')).toHaveProperty('disabled', shapeOff));
    expect(button('Build pack')).toHaveProperty('disabled', packOff);
    expect(screen.queryByRole('button', { name: /^Apply/ })).toBeNull();
  });

  it('holds every run start and the session start while one start is pending', async () => {
    let release: () => void = () => undefined;
    const hold = new Promise<void>((settle) => {
      release = settle;
    });
    const { host, user } = await show({ host: { hold } });
    await user.click(button('Shape'));
    await waitFor(() => expect(host.posts()).toHaveLength(1));
    expect(button('Shape')).toBeDisabled();
    expect(button('Build pack')).toBeDisabled();
    await user.click(button('Session: No session'));
    expect(await screen.findByRole('menuitem', { name: 'Start session' })).toHaveAttribute('data-disabled');
    await user.keyboard('{Escape}');
    release();
    await waitFor(() => expect(button('Build pack')).toBeEnabled());
    expect(button('Shape')).toBeEnabled();
  });

  it.each([
    [{ builtAt: '2026-05-01T09:00:00Z', stale: false }, 'Rebuild pack'],
    [{ builtAt: '2026-05-01T09:00:00Z', stale: true }, 'Pack stale · rebuild'],
  ])('names the pack button after the pack %o', async (pack, label) => {
    await show({ cloud: { pack } });
    expect(await screen.findByRole('button', { name: label })).toBeEnabled();
  });

  it('offers Reconcile on a feature with a branch, technical layer and a linked repository', async () => {
    const { host, user } = await show({ host: { configured: true }, node: { branch: 'feat/links' } });
    await user.click(await screen.findByRole('button', { name: 'Reconcile' }));
    await waitFor(() => expect(host.posts().map((p) => p.url)).toEqual(['/projects/P1/nodes/N1/reconcile']));
  });

  it.each([
    ['a feature without a branch', { node: { branch: null } }],
    ['an epic', { node: { kind: 'epic' as const, branch: 'epic/x' } }],
    ['the ux layer', { node: { branch: 'feat/links' }, layer: { kind: 'ux' as const } }],
  ])('leaves Reconcile out on %s', async (_what, setup) => {
    await show({ host: { configured: true }, ...setup });
    expect(screen.queryByRole('button', { name: 'Reconcile' })).toBeNull();
  });

  it('says why the local host refused a run', async () => {
    const { user } = await show({ host: { refuse: { status: 409, body: { error: 'run_in_progress' } } } });
    await user.click(button('Shape'));
    expect(await screen.findByText('An agent run is already in progress on this layer')).toBeInTheDocument();
  });
});

describe('model picker', () => {
  it('stores the choice and every picker on screen shows it', async () => {
    const { host, user } = await show();
    render(<ModelPicker />, { container: document.body.appendChild(document.createElement('div')) });
    const pickers = screen.getAllByRole('combobox', { name: 'Agent model' });
    expect(pickers.map((p) => p.textContent)).toEqual(['Sonnet', 'Sonnet']);
    await user.click(pickers[0] as HTMLElement);
    await user.click(await screen.findByRole('option', { name: 'Opus' }));
    expect(localStorage.getItem('tarvix.agentModel')).toBe('opus');
    expect(screen.getAllByRole('combobox', { name: 'Agent model' }).map((p) => p.textContent)).toEqual([
      'Opus',
      'Opus',
    ]);
    await user.click(button('Shape'));
    await waitFor(() => expect(host.posts()[0]?.headers['x-tarvix-model']).toBe('opus'));
  });
});

describe('session menu', () => {
  const openMenu = async (user: ReturnType<typeof userEvent.setup>, label: string) => {
    await user.click(await screen.findByRole('button', { name: `Session: ${label}` }));
    return screen.findByRole('menu');
  };

  it('shows a session about to expire in amber and tunes it', async () => {
    const expiresAt = new Date(Date.now() + 30_000).toISOString();
    const { cloud, user } = await show({
      cloud: { sessions: [sessionRecord({ expiresAt, ttlMs: 5_400_000 })] },
    });
    const trigger = await screen.findByRole('button', { name: 'Session: Live · 1m' });
    expect(trigger.querySelector('[data-dot]')).toHaveAttribute('data-dot', 'amber');

    let menu = await openMenu(user, 'Live · 1m');
    expect(
      within(menu).getByText(
        `Cache warm until ${new Date(expiresAt).toLocaleTimeString()}. Runs on this layer reuse it.`,
      ),
    ).toBeInTheDocument();
    expect(within(menu).queryByRole('menuitem', { name: 'Start session' })).toBeNull();
    // 5,400,000 ms is none of the choices.
    for (const minutes of [30, 60, 120]) {
      expect(within(menu).getByRole('menuitemradio', { name: `${minutes} minutes` })).not.toBeChecked();
    }
    await user.click(within(menu).getByRole('menuitemcheckbox', { name: 'Auto-compact before expiry' }));
    menu = await openMenu(user, 'Live · 1m');
    await user.click(within(menu).getByRole('menuitemradio', { name: '120 minutes' }));
    menu = await openMenu(user, 'Live · 1m');
    await user.click(within(menu).getByRole('menuitem', { name: 'End session' }));
    await waitFor(() => expect(cloud.changes()).toHaveLength(3));
    expect(cloud.changes().map((c) => [c.method, c.url, JSON.parse(c.body)])).toEqual([
      ['PATCH', '/sessions/S1', { autoCompact: true }],
      ['PATCH', '/sessions/S1', { ttlMs: 7_200_000 }],
      ['PATCH', '/sessions/S1', { status: 'closed' }],
    ]);
  });

  it('marks the time to live and compacts on the local host', async () => {
    const { host, user } = await show({
      cloud: { sessions: [sessionRecord({ status: 'compacted', autoCompact: true, ttlMs: 1_800_000 })] },
    });
    const menu = await openMenu(user, 'Compacted · 44m');
    expect(within(menu).getByRole('menuitemcheckbox', { name: 'Auto-compact before expiry' })).toBeChecked();
    expect(within(menu).getByRole('menuitemradio', { name: '30 minutes' })).toBeChecked();
    await user.click(within(menu).getByRole('menuitem', { name: 'Compact now' }));
    await waitFor(() =>
      expect(host.posts().map((p) => [p.url, JSON.parse(p.body)])).toEqual([
        ['/sessions/compact', { projectId: 'P1', layerId: 'L1' }],
      ]),
    );
  });

  it('starts a session and tells when it applies pending answers', async () => {
    const { host, user } = await show({ host: { autoApplyRunId: 'R9' } });
    const menu = await openMenu(user, 'No session');
    expect(
      within(menu).getByText(
        'The next run starts a session. Opening one as layer owner applies pending answers.',
      ),
    ).toBeInTheDocument();
    await user.click(within(menu).getByRole('menuitem', { name: 'Start session' }));
    expect(await screen.findByText('Applying pending answers in your new session')).toBeInTheDocument();
    expect(host.posts().map((p) => [p.url, JSON.parse(p.body)])).toEqual([
      ['/sessions/open', { projectId: 'P1', layerId: 'L1' }],
    ]);
  });

  it('offers no start while a run is busy, and explains an expired session', async () => {
    const { user } = await show({
      cloud: {
        runs: [runRecord({ status: 'running', endedAt: null })],
        sessions: [
          sessionRecord({ status: 'expired', expiresAt: new Date(Date.now() - 60_000).toISOString() }),
        ],
      },
    });
    const menu = await openMenu(user, 'Session expired');
    expect(
      within(menu).getByText('The next run starts a fresh session from the stored pack.'),
    ).toBeInTheDocument();
    expect(within(menu).getByRole('menuitem', { name: 'Start session' })).toHaveAttribute('data-disabled');
  });

  it('recomputes the label and dot as the clock runs', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'], shouldAdvanceTime: true });
    try {
      const expiresAt = new Date(Date.now() + 6 * 60_000 + 10_000).toISOString();
      await show({ cloud: { sessions: [sessionRecord({ expiresAt })] } });
      const trigger = await screen.findByRole('button', { name: 'Session: Live · 6m' });
      expect(trigger.querySelector('[data-dot]')).toHaveAttribute('data-dot', 'green');
      await act(() => vi.advanceTimersByTimeAsync(15_000));
      const later = screen.getByRole('button', { name: 'Session: Live · 5m' });
      expect(later.querySelector('[data-dot]')).toHaveAttribute('data-dot', 'amber');
    } finally {
      vi.useRealTimers();
    }
  });
});
