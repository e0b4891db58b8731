import '@testing-library/jest-dom/vitest';
import { queryKeys } from '@tarvix/client/cache';
import type { Session } from '@tarvix/client/model';
import { cleanup, screen, waitFor, within } from '@testing-library/react';
import { toast } from 'sonner';
import { afterEach, describe, expect, it } from 'vitest';
import { Providers } from '../layer/pageHarness.testing';
import { CardsTab } from './CardsTab';
import {
  cardRecord,
  NODE,
  type Shown,
  type ShowOptions,
  showCards,
  warmSession,
} from './cardsHarness.testing';

let shown: Shown | undefined;
afterEach(async () => {
  cleanup();
  // Toasts live outside the tab and would otherwise greet the next test.
  toast.dismiss();
  await shown?.close();
  shown = undefined;
});

async function show(options: ShowOptions) {
  shown = await showCards(options);
  return shown;
}

const panels = () => screen.queryAllByRole('article').map((a) => a.getAttribute('aria-label'));
const panel = (title: string) => screen.getByRole('article', { name: title });
const header = (title: string) => within(panel(title)).getAllByRole('button')[0] as HTMLElement;
const sent = (s: Shown) =>
  s.cloud.actions().map((r) => [`${r.method} ${r.url}`, r.body && JSON.parse(r.body)]);
const settle = () => new Promise((done) => setTimeout(done, 300));

describe('card list', () => {
  it('lists open then answered cards by rank, marks upward cards, and shows the closed ones dimmed on request', async () => {
    const { user } = await show({
      cards: {
        'L-ux': [
          cardRecord('d', { status: 'dismissed', title: 'Dismissed' }),
          cardRecord('o2', { rank: 2, title: 'Second', originLayerId: 'L-technical' }),
          cardRecord('a', { status: 'answered', title: 'Answered' }),
          cardRecord('p', { status: 'applied', rank: 5, title: 'Applied' }),
          cardRecord('o1', { rank: 1, title: 'First' }),
        ],
      },
    });
    await screen.findByRole('article', { name: 'First' });
    expect(panels()).toEqual(['First', 'Second', 'Answered']);
    expect(within(panel('Second')).getByRole('img', { name: 'Raised upward' })).toBeInTheDocument();
    expect(within(panel('First')).queryByRole('img', { name: 'Raised upward' })).toBeNull();
    expect(header('Answered')).toHaveTextContent('answered');

    await user.click(screen.getByRole('button', { name: 'Show applied & dismissed' }));
    expect(panels()).toEqual(['First', 'Second', 'Answered', 'Applied', 'Dismissed']);
    expect(panel('Applied')).toHaveClass('opacity-60');
    expect(panel('Answered')).not.toHaveClass('opacity-60');
    await user.click(screen.getByRole('button', { name: 'Hide applied & dismissed' }));
    expect(panels()).toEqual(['First', 'Second', 'Answered']);
  });

  it('says so when no card is left, in both modes', async () => {
    const empty = 'No open cards. Shaping runs will add question cards here.';
    const { user } = await show({
      cards: { 'L-ux': [cardRecord('d', { status: 'dismissed', title: 'Gone' })] },
    });
    expect(await screen.findByText(empty)).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Show applied & dismissed' }));
    expect(panels()).toEqual(['Gone']);
    expect(screen.queryByText(empty)).toBeNull();
    cleanup();
    await shown?.close();
    const again = await show({});
    await again.user.click(await screen.findByRole('button', { name: 'Show applied & dismissed' }));
    expect(screen.getByText(empty)).toBeInTheDocument();
  });

  it("opens the route's card with its context and answers; the others start collapsed", async () => {
    const { user } = await show({
      cardId: 'a',
      cards: {
        'L-ux': [
          cardRecord('o', { title: 'Other' }),
          cardRecord('a', { status: 'answered', title: 'Focused', body: 'line one\nline two' }),
        ],
      },
      answers: {
        a: [
          { id: 'x1', authorId: 'u-dev', body: 'Yes,\nsure.', appliedInRunId: 'run-1' },
          { id: 'x2', authorId: 'u-gone', body: 'No.', appliedInRunId: null },
        ],
      },
    });
    const focused = await screen.findByRole('article', { name: 'Focused' });
    expect(header('Focused')).toHaveAttribute('aria-expanded', 'true');
    expect(header('Other')).toHaveAttribute('aria-expanded', 'false');
    expect(within(focused).getByText(/line one/).textContent).toBe('line one\nline two');
    const answers = await within(focused).findAllByRole('listitem');
    expect(answers.map((a) => a.textContent)).toEqual(['Dev · appliedYes,\nsure.', 'someoneNo.']);
    // An answered card still takes answers.
    expect(within(focused).getByRole('textbox', { name: 'Answer' })).toBeInTheDocument();

    await user.click(header('Focused'));
    expect(within(panel('Focused')).queryByRole('list')).toBeNull();
    await user.click(header('Other'));
    expect(header('Other')).toHaveAttribute('aria-expanded', 'true');
  });

  it('opens a card the route points at later, leaving open what the user opened', async () => {
    const s = await show({
      cards: { 'L-ux': [cardRecord('o1', { title: 'One' }), cardRecord('o2', { rank: 1, title: 'Two' })] },
    });
    await s.user.click(await screen.findByRole('button', { name: /One/ }));
    s.view.rerender(
      <Providers serverUrl={s.cloud.url} hostUrl={s.host.url} queryClient={s.queryClient}>
        <CardsTab projectId="P1" node={NODE} layer={{ id: 'L-ux', kind: 'ux' }} cardId="o2" />
      </Providers>,
    );
    expect(header('One')).toHaveAttribute('aria-expanded', 'true');
    expect(header('Two')).toHaveAttribute('aria-expanded', 'true');
  });

  it('offers no answer form on an applied card', async () => {
    const { user } = await show({
      cardId: 'p',
      cards: { 'L-ux': [cardRecord('p', { status: 'applied', title: 'Done' })] },
      answers: { p: [{ id: 'x', authorId: 'u-dev', body: 'Done it.', appliedInRunId: 'r' }] },
    });
    await user.click(await screen.findByRole('button', { name: 'Show applied & dismissed' }));
    expect(header('Done')).toHaveAttribute('aria-expanded', 'true');
    expect(await within(panel('Done')).findByText('Done it.')).toBeInTheDocument();
    expect(within(panel('Done')).queryByRole('textbox')).toBeNull();
    expect(within(panel('Done')).queryByRole('button', { name: 'Dismiss' })).toBeNull();
  });
});

describe('new card', () => {
  it('has no target selector on business', async () => {
    const { user } = await show({ layerId: 'L-business' });
    await user.click(await screen.findByRole('button', { name: 'Add card' }));
    expect(screen.getByRole('combobox', { name: 'Role' })).toHaveTextContent('Any role');
    expect(screen.queryByRole('combobox', { name: 'Target layer' })).toBeNull();
  });

  it('raises an upward card with the rank of the loaded cards, then clears the texts and keeps the choices', async () => {
    const s = await show({
      layerId: 'L-technical',
      cards: {
        'L-technical': [cardRecord('t1'), cardRecord('t2', { status: 'dismissed' })],
      },
    });
    const { user } = s;
    await screen.findByRole('article', { name: 'Question t1' });
    await user.click(screen.getByRole('button', { name: 'Add card' }));
    expect(screen.getByRole('textbox', { name: 'Question' })).toHaveFocus();
    await user.type(screen.getByRole('textbox', { name: 'Question' }), ' Who pays? ');
    await user.type(screen.getByRole('textbox', { name: 'Context' }), 'Fees{enter}apply');

    await user.click(screen.getByRole('combobox', { name: 'Role' }));
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual([
      'for po',
      'for designer',
      'for architect',
      'for dev',
    ]);
    await user.click(screen.getByRole('option', { name: 'for dev' }));
    const target = screen.getByRole('combobox', { name: 'Target layer' });
    expect(target).toHaveTextContent('on technical');
    await user.click(target);
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual([
      'on technical',
      '↑ upward to business',
      '↑ upward to ux',
    ]);
    await user.click(screen.getByRole('option', { name: '↑ upward to business' }));
    await user.click(screen.getByRole('button', { name: 'Add' }));

    expect(await screen.findByRole('button', { name: 'Add card' })).toBeInTheDocument();
    expect(sent(s)).toEqual([
      [
        'POST /cards',
        {
          layerId: 'L-business',
          originLayerId: 'L-technical',
          runId: null,
          cards: [{ title: ' Who pays? ', body: 'Fees\napply', rank: 2, suggestedAssigneeRole: 'dev' }],
        },
      ],
    ]);
    await user.click(screen.getByRole('button', { name: 'Add card' }));
    expect(screen.getByRole('textbox', { name: 'Question' })).toHaveValue('');
    expect(screen.getByRole('textbox', { name: 'Context' })).toHaveValue('');
    expect(screen.getByRole('combobox', { name: 'Role' })).toHaveTextContent('for dev');
    expect(screen.getByRole('combobox', { name: 'Target layer' })).toHaveTextContent('↑ upward to business');
  });

  it('keeps what was typed on Cancel, on a refusal and on a question too long to send', async () => {
    const s = await show({ cards: { 'L-ux': [] } });
    const { user, state } = s;
    await user.click(await screen.findByRole('button', { name: 'Add card' }));
    const add = screen.getByRole('button', { name: 'Add' });
    await user.type(screen.getByRole('textbox', { name: 'Question' }), '   ');
    expect(add).toBeDisabled();
    await user.type(screen.getByRole('textbox', { name: 'Question' }), 'Why?');
    await user.type(screen.getByRole('textbox', { name: 'Context' }), 'Because');
    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    await user.click(screen.getByRole('button', { name: 'Add card' }));
    expect(screen.getByRole('textbox', { name: 'Question' })).toHaveValue('   Why?');
    expect(screen.getByRole('textbox', { name: 'Context' })).toHaveValue('Because');

    state.refuse = { match: /^POST \/cards$/, status: 400, body: { error: 'invalid_upward_origin' } };
    await user.click(screen.getByRole('button', { name: 'Add' }));
    expect(await screen.findByText('Upward cards must target a higher layer')).toBeInTheDocument();
    expect(screen.getByRole('textbox', { name: 'Question' })).toHaveValue('   Why?');

    const question = screen.getByRole('textbox', { name: 'Question' });
    await user.clear(question);
    await user.click(question);
    await user.paste('q'.repeat(201));
    await user.click(screen.getByRole('button', { name: 'Add' }));
    expect(await screen.findByText('The question is longer than 200 characters')).toBeInTheDocument();
    expect(question).toHaveValue('q'.repeat(201));
    expect(s.cloud.actions()).toHaveLength(1);
  });
});

describe('answering', () => {
  const focusedOpen = (session: Session | null): ShowOptions => ({
    cardId: 'o1',
    session,
    cards: { 'L-ux': [cardRecord('o1', { title: 'Open one' })] },
  });

  async function answer(s: Shown, text: string) {
    // The session decides what follows an answer, so it has to be known first.
    await waitFor(() =>
      expect(s.queryClient.getQueryState(queryKeys.sessions('N1', 'L-ux'))?.status).toBe('success'),
    );
    const box = await screen.findByRole('textbox', { name: 'Answer' });
    await s.user.type(box, text);
    await s.user.click(screen.getByRole('button', { name: 'Answer' }));
    return box;
  }

  it.each([
    ['no session', 0, null],
    ['an expired session', 0, warmSession('expired')],
    ['a live session', 1, warmSession('live')],
    ['a compacted session', 1, warmSession('compacted')],
  ])('with %s sends the answer and %i apply runs for that card', async (_name, runs, session) => {
    const s = await show(focusedOpen(session));
    const box = await answer(s, 'Yes{enter}please');
    await waitFor(() => expect(box).toHaveValue(''));
    expect(sent(s)).toEqual([['POST /cards/o1/answer', { body: 'Yes\nplease' }]]);
    if (runs === 0) await settle();
    else await waitFor(() => expect(s.host.runs()).toHaveLength(runs));
    await settle();
    expect(s.host.runs().map((r) => JSON.parse(r.body))).toEqual(
      Array.from({ length: runs }, () => ({
        projectId: 'P1',
        layerId: 'L-ux',
        kind: 'apply_answers',
        cardIds: ['o1'],
      })),
    );
  });

  it('tells that the answer is queued while another run is busy on the layer', async () => {
    const s = await show(focusedOpen(warmSession()));
    s.hostState.refuse = { match: /^POST \/runs$/, status: 409, body: { error: 'run_in_progress' } };
    await answer(s, 'Yes');
    expect(
      await screen.findByText('Answer queued: an agent run is in progress on this layer'),
    ).toBeInTheDocument();
  });

  it('reports a closed card, keeps the text and starts no run', async () => {
    const s = await show(focusedOpen(warmSession()));
    s.state.refuse = { match: /answer$/, status: 409, body: { error: 'card_closed' } };
    const box = await answer(s, 'Too late');
    expect(await screen.findByText('The card is already applied or dismissed')).toBeInTheDocument();
    expect(box).toHaveValue('Too late');
    expect(screen.getByRole('button', { name: 'Answer' })).toBeEnabled();
    await settle();
    expect(s.host.runs()).toEqual([]);
  });
});

describe('assignee, dismissal and discussion', () => {
  it('assigns at once, dismisses without asking, and toggles the discussion', async () => {
    const s = await show({
      cardId: 'o1',
      cards: { 'L-ux': [cardRecord('o1', { title: 'Mine', suggestedAssigneeRole: 'dev' })] },
    });
    const { user } = s;
    const assignee = await screen.findByRole('combobox', { name: 'Assignee' });
    expect(assignee).toHaveTextContent('Assign (dev)');
    await user.click(assignee);
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['Olga', 'Dev']);
    await user.click(screen.getByRole('option', { name: 'Dev' }));
    await user.click(screen.getByRole('button', { name: 'Dismiss' }));
    await waitFor(() => expect(s.cloud.actions()).toHaveLength(2));
    expect(sent(s)).toEqual([
      ['PUT /cards/o1/assignee', { assigneeId: 'u-dev' }],
      ['POST /cards/o1/dismiss', ''],
    ]);

    const discuss = screen.getByRole('button', { name: 'Discuss' });
    expect(screen.queryByPlaceholderText(/^Start a thread…/)).toBeNull();
    await user.click(discuss);
    expect(await screen.findByPlaceholderText(/^Start a thread…/)).toBeInTheDocument();
    await user.click(discuss);
    expect(screen.queryByPlaceholderText(/^Start a thread…/)).toBeNull();
  });

  it("applies an answer given through the card's thread", async () => {
    const s = await show({
      cardId: 'o1',
      session: warmSession(),
      cards: { 'L-ux': [cardRecord('o1', { title: 'Talked over' })] },
      threads: [
        {
          id: 'T1',
          targetType: 'card',
          resolvedAt: null,
          messages: [
            {
              id: 'm1',
              authorId: 'u-dev',
              agentRunId: null,
              body: 'We agreed: yes',
              createdAt: '2026-01-01T00:00:00Z',
            },
          ],
        },
      ],
    });
    const { user } = s;
    await user.click(await screen.findByRole('button', { name: 'Discuss' }));
    const thread = await screen.findByRole('article', { name: 'Thread' });
    await user.click(within(thread).getByRole('button', { name: 'Resolve' }));
    await user.click(await screen.findByRole('menuitem', { name: 'Resolve into answer…' }));
    await user.click(within(thread).getByRole('button', { name: 'Answer card & resolve' }));
    await waitFor(() => expect(s.host.runs()).toHaveLength(1));
    expect(sent(s)).toEqual([['POST /threads/T1/answer', { body: 'We agreed: yes' }]]);
    expect(JSON.parse(s.host.runs()[0]?.body ?? '')).toEqual({
      projectId: 'P1',
      layerId: 'L-ux',
      kind: 'apply_answers',
      cardIds: ['o1'],
    });
  });
});
