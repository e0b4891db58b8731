import '@testing-library/jest-dom/vitest';
import { type ThreadTargetType, writeAgentModel } from '@tarvix/client/model';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { toast } from 'sonner';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { deadUrl } from '../../client/testing/loopback';
import { Providers } from '../layer/pageHarness.testing';
import { ThreadList } from './ThreadList';
import {
  type CloudState,
  type HostState,
  message,
  startCloud,
  startHost,
  thread,
} from './threadsHarness.testing';

let closers: (() => Promise<void>)[] = [];
afterEach(async () => {
  cleanup();
  writeAgentModel('sonnet');
  // Toasts live outside the list and would otherwise greet the next test.
  toast.dismiss();
  await Promise.all(closers.map((close) => close()));
  closers = [];
});

interface Setup {
  cloud?: Partial<CloudState>;
  host?: Partial<HostState>;
  /** No local host listens. */
  hostDown?: boolean;
  targetType?: ThreadTargetType;
  onAnswered?: () => void;
}

async function show({
  cloud = {},
  host = {},
  hostDown = false,
  targetType = 'layer',
  onAnswered,
}: Setup = {}) {
  const cloudState: CloudState = { threads: [], ...cloud };
  const hostState: HostState = { nextRun: 'run-1', ...host };
  const server = await startCloud(cloudState);
  const local = await startHost(hostState);
  closers = [server.close, local.close];
  const user = userEvent.setup();
  render(
    <Providers serverUrl={server.url} hostUrl={hostDown ? await deadUrl() : local.url}>
      <ThreadList projectId="P1" targetType={targetType} targetId="X1" onAnswered={onAnswered} />
    </Providers>,
  );
  return { cloudState, server, local, user };
}

const bodyOf = (request: { body: string }) => JSON.parse(request.body) as unknown;
const panels = () => screen.getAllByRole('article');
const errorToast = async (text: string) =>
  expect(await screen.findByText(text, { selector: '[data-title]' })).toBeInTheDocument();

describe('thread list', () => {
  it('shows each message with its author and local time, Markdown for the agent and plain lines for people', async () => {
    const stamp = '2026-02-03T04:05:06Z';
    await show({
      cloud: {
        threads: [
          thread({
            id: 'T1',
            messages: [
              message({ id: 'm1', body: 'first line\nsecond **line**', createdAt: stamp }),
              message({ id: 'm2', authorId: 'u-left', body: 'from someone gone' }),
              message({ id: 'm3', authorId: 'u-ada', agentRunId: 'run-0', body: 'A **bold** reply' }),
            ],
          }),
          thread({ id: 'T2', resolvedAt: stamp, messages: [message({ id: 'm4', body: 'done' })] }),
        ],
      },
    });
    await screen.findByText('bold');
    const [open, resolved] = panels();
    const items = within(open!).getAllByRole('listitem');
    expect(items[0]).toHaveTextContent(`Ada · ${new Date(stamp).toLocaleString()}`);
    expect(within(items[0]!).getByText(/first line/).textContent).toBe('first line\nsecond **line**');
    expect(items[1]).toHaveTextContent(/^unknown · /);
    expect(items[2]).toHaveTextContent(/^agent · /);
    expect(within(items[2]!).getByText('bold').tagName).toBe('STRONG');
    expect(open).not.toHaveClass('opacity-60');
    expect(resolved).toHaveClass('opacity-60');
    expect(within(resolved!).getByRole('button', { name: 'Reopen' })).toBeInTheDocument();
    expect(within(open!).getByRole('button', { name: 'Resolve' })).toBeInTheDocument();
  });

  it('starts a plain thread without asking an agent, and keeps the text when the start fails', async () => {
    const { server, local, user } = await show({
      cloud: { refuse: { match: /^POST \/threads$/, status: 403, body: { error: 'not_a_member' } } },
    });
    const field = screen.getByRole('textbox', { name: 'New thread' });
    expect(field).toHaveAttribute(
      'placeholder',
      "Start a thread… (@agent asks this layer's agent; @business-agent, @ux-agent, @technical-agent)",
    );
    const post = screen.getByRole('button', { name: 'Post' });
    expect(post).toBeDisabled();
    await user.type(field, '   ');
    expect(post).toBeDisabled();
    await user.type(field, 'Is the scope right?');
    await user.click(post);
    await errorToast("You're not a member of this project");
    expect(field).toHaveValue('   Is the scope right?');
    await user.click(post);
    await waitFor(() => expect(field).toHaveValue(''));
    expect(server.actions().map(bodyOf)).toEqual([
      { projectId: 'P1', targetType: 'layer', targetId: 'X1', body: '   Is the scope right?' },
      { projectId: 'P1', targetType: 'layer', targetId: 'X1', body: '   Is the scope right?' },
    ]);
    expect(local.asks()).toEqual([]);
  });

  it('asks the agent on a new thread that mentions one and follows its run until it fails', async () => {
    const { server, local, user } = await show({ cloud: { nextId: 'T9' }, host: { nextRun: 'run-9' } });
    await user.type(screen.getByRole('textbox', { name: 'New thread' }), 'What do you think, @UX-agent?');
    await user.click(screen.getByRole('button', { name: 'Post' }));
    await waitFor(() => expect(local.asks()).toHaveLength(1));
    const [ask] = local.asks();
    expect(ask?.url).toBe('/threads/T9/agent');
    expect(bodyOf(ask!)).toEqual({ projectId: 'P1', resolve: false });
    expect(server.actions()).toHaveLength(1);

    const panel = await screen.findByRole('article');
    expect(within(panel).getByText('What do you think, @UX-agent?')).toBeInTheDocument();
    expect(await within(panel).findByRole('status')).toHaveTextContent('Agent is replying…');
    await waitFor(() => expect(local.following('run-9')).toBe(true));
    local.emit('run-9', { type: 'status', text: 'Reading the layer' });
    local.emit('run-9', { type: 'done', status: 'failed', error: 'model overloaded' });
    expect(await within(panel).findByRole('alert')).toHaveTextContent('Agent failed: model overloaded');
    expect(within(panel).queryByRole('status')).toBeNull();
  });

  it('asks on a reply that mentions an agent, not on a plain one, and a cancelled run shows nothing', async () => {
    const { server, local, user } = await show({
      cloud: { threads: [thread({ id: 'T1', messages: [message({ id: 'm1', body: 'Hi' })] })] },
    });
    const panel = await screen.findByRole('article');
    const field = within(panel).getByRole('textbox', { name: 'Reply' });
    expect(field).toHaveAttribute('placeholder', 'Reply… (@agent to ask the agent)');
    await user.type(field, 'a plain reply');
    await user.click(within(panel).getByRole('button', { name: 'Reply' }));
    await within(panel).findByText('a plain reply');
    await waitFor(() => expect(field).toHaveValue(''));
    await user.type(field, 'and now @agent');
    await user.click(within(panel).getByRole('button', { name: 'Reply' }));
    await within(panel).findByText('Agent is replying…');
    expect(server.actions().map((r) => [r.url, bodyOf(r)])).toEqual([
      ['/threads/T1/messages', { body: 'a plain reply', agentRunId: null }],
      ['/threads/T1/messages', { body: 'and now @agent', agentRunId: null }],
    ]);
    expect(local.asks().map((r) => r.url)).toEqual(['/threads/T1/agent']);
    await waitFor(() => expect(local.following('run-1')).toBe(true));
    local.emit('run-1', { type: 'done', status: 'cancelled' });
    await waitFor(() => expect(within(panel).queryByText('Agent is replying…')).toBeNull());
    expect(within(panel).queryByRole('alert')).toBeNull();
  });

  it('keeps a reply whose post failed, with the generic error toast', async () => {
    const { user } = await show({
      cloud: {
        threads: [thread({ id: 'T1', messages: [message({ id: 'm1', body: 'Hi' })] })],
        refuse: { match: /messages$/, status: 503, body: { error: 'server_unreachable' } },
      },
    });
    const panel = await screen.findByRole('article');
    await user.type(within(panel).getByRole('textbox', { name: 'Reply' }), 'lost?');
    await user.click(within(panel).getByRole('button', { name: 'Reply' }));
    await errorToast('Server unreachable — check your connection');
    expect(within(panel).getByRole('textbox', { name: 'Reply' })).toHaveValue('lost?');
  });

  it.each([
    [
      { host: { refuse: { status: 409, body: { error: 'agent_cannot_see_thread' } } } },
      "That agent can't see this layer — mention an agent of this layer or a lower one",
    ],
    [
      { host: { refuse: { status: 409, body: { error: 'thread_without_layer' } } } },
      "This thread isn't attached to a node or layer",
    ],
    [{ hostDown: true }, "The local Tarvix host isn't running — restart the app"],
  ] as [Setup, string][])('says why the agent did not start: %j', async (setup, text) => {
    const { user } = await show({
      ...setup,
      cloud: { threads: [thread({ id: 'T1', messages: [message({ id: 'm1', body: 'Hi' })] })] },
    });
    const panel = await screen.findByRole('article');
    await user.type(within(panel).getByRole('textbox', { name: 'Reply' }), '@technical-agent?');
    await user.click(within(panel).getByRole('button', { name: 'Reply' }));
    await errorToast(`Agent not started: ${text}`);
    expect(screen.queryByText(text, { selector: '[data-title]' })).toBeNull();
    expect(within(panel).queryByText('Agent is replying…')).toBeNull();
  });
});

describe('resolving', () => {
  it('resolves an open thread at once, without a busy state', async () => {
    const { server, user } = await show({
      cloud: { threads: [thread({ id: 'T1', messages: [message({ id: 'm1', body: 'Hi' })] })] },
    });
    await user.click(await screen.findByRole('button', { name: 'Resolve' }));
    const items = screen.getAllByRole('menuitem').map((item) => item.textContent);
    expect(items).toEqual(['Resolve', 'Resolve into diff proposal (agent)']);
    await user.click(screen.getByRole('menuitem', { name: 'Resolve' }));
    await waitFor(() => expect(server.actions().map(bodyOf)).toEqual([{ resolved: true }]));
  });

  it('reopens a resolved thread at once', async () => {
    const { server, user } = await show({
      cloud: {
        threads: [
          thread({
            id: 'T1',
            resolvedAt: '2026-02-03T05:00:00Z',
            messages: [message({ id: 'm1', body: 'Hi' })],
          }),
        ],
      },
    });
    await user.click(await screen.findByRole('button', { name: 'Reopen' }));
    await waitFor(() => expect(server.actions().map(bodyOf)).toEqual([{ resolved: false }]));
    expect(server.actions()[0]?.url).toBe('/threads/T1/resolve');
  });

  it('asks the agent for a diff proposal, which is not offered again while it replies', async () => {
    const { local, user } = await show({
      cloud: { threads: [thread({ id: 'T1', messages: [message({ id: 'm1', body: 'Hi' })] })] },
    });
    await user.click(await screen.findByRole('button', { name: 'Resolve' }));
    await user.click(screen.getByRole('menuitem', { name: 'Resolve into diff proposal (agent)' }));
    await waitFor(() => expect(local.asks()).toHaveLength(1));
    expect(bodyOf(local.asks()[0]!)).toEqual({ projectId: 'P1', resolve: true });
    await screen.findByText('Agent is replying…');
    await user.click(screen.getByRole('button', { name: 'Resolve' }));
    expect(screen.getByRole('menuitem', { name: 'Resolve into diff proposal (agent)' })).toHaveAttribute(
      'data-disabled',
    );
  });

  it('answers a card from its thread, starting with the last message even when the agent wrote it', async () => {
    const onAnswered = vi.fn();
    const { server, user } = await show({
      targetType: 'card',
      onAnswered,
      cloud: {
        threads: [
          thread({
            id: 'T1',
            targetType: 'card',
            messages: [
              message({ id: 'm1', body: 'Which currency?' }),
              message({ id: 'm2', agentRunId: 'run-0', body: 'Euro only, for now.' }),
            ],
          }),
        ],
      },
    });
    await user.click(await screen.findByRole('button', { name: 'Resolve' }));
    await user.click(screen.getByRole('menuitem', { name: 'Resolve into answer…' }));
    const answer = screen.getByRole('textbox', { name: 'Answer' });
    expect(answer).toHaveValue('Euro only, for now.');
    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('textbox', { name: 'Answer' })).toBeNull();

    await user.click(screen.getByRole('button', { name: 'Resolve' }));
    await user.click(screen.getByRole('menuitem', { name: 'Resolve into answer…' }));
    const send = screen.getByRole('button', { name: 'Answer card & resolve' });
    await user.clear(screen.getByRole('textbox', { name: 'Answer' }));
    expect(send).toBeDisabled();
    await user.type(screen.getByRole('textbox', { name: 'Answer' }), 'Euro and pound');
    await user.click(send);
    await waitFor(() => expect(onAnswered).toHaveBeenCalledTimes(1));
    expect(screen.queryByRole('textbox', { name: 'Answer' })).toBeNull();
    expect(server.actions().map((r) => [r.url, bodyOf(r)])).toEqual([
      ['/threads/T1/answer', { body: 'Euro and pound' }],
    ]);
    expect(await screen.findByRole('button', { name: 'Reopen' })).toBeInTheDocument();
  });

  it('keeps the answer form and its text when the card refuses the answer', async () => {
    const onAnswered = vi.fn();
    const { user } = await show({
      targetType: 'card',
      onAnswered,
      cloud: {
        threads: [thread({ id: 'T1', targetType: 'card', messages: [message({ id: 'm1', body: 'Yes' })] })],
        refuse: { match: /answer$/, status: 409, body: { error: 'card_closed' } },
      },
    });
    await user.click(await screen.findByRole('button', { name: 'Resolve' }));
    await user.click(screen.getByRole('menuitem', { name: 'Resolve into answer…' }));
    await user.click(screen.getByRole('button', { name: 'Answer card & resolve' }));
    await errorToast('The card is already applied or dismissed');
    expect(screen.getByRole('textbox', { name: 'Answer' })).toHaveValue('Yes');
    expect(onAnswered).not.toHaveBeenCalled();
  });
});

describe('model picker', () => {
  it('is one choice for every picker, and the next ask carries it', async () => {
    const { local, user } = await show({
      cloud: { threads: [thread({ id: 'T1', messages: [message({ id: 'm1', body: 'Hi' })] })] },
    });
    await screen.findByRole('article');
    const [inThread, inNew] = screen.getAllByRole('combobox', { name: 'Agent model' });
    await user.click(inThread!);
    await user.click(await screen.findByRole('option', { name: 'Haiku' }));
    expect(inNew).toHaveTextContent('Haiku');
    await user.type(screen.getByRole('textbox', { name: 'Reply' }), '@agent');
    await user.click(screen.getByRole('button', { name: 'Reply' }));
    await waitFor(() => expect(local.asks()).toHaveLength(1));
    expect(local.asks()[0]?.headers['x-tarvix-model']).toBe('haiku');
  });
});
