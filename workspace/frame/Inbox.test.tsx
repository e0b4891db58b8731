import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { ApiProvider } from '@tarvix/client/api';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { type Loopback, reply, startLoopback } from '../../client/testing/loopback';
import { Inbox } from './Inbox';

const card = {
  id: 'c1',
  title: 'Which currencies?',
  nodeId: 'n1',
  nodeTitle: 'Payment links',
  layerKind: 'ux',
};

let cloud: Loopback;
beforeAll(async () => {
  cloud = await startLoopback((request, res) => {
    if (request.url === '/cards/inbox?projectId=p1')
      return reply(res, 200, { assigned: [card], pendingApply: [] });
    reply(res, 403, { error: 'not_a_member' });
  });
});
afterAll(() => cloud.close());
afterEach(cleanup);

function renderInbox(projectId: string) {
  const navigate = vi.fn();
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <ApiProvider credentials={{ serverUrl: cloud.url, token: 'tvx_t' }}>
      <QueryClientProvider client={client}>
        <Inbox projectId={projectId} navigate={navigate} />
      </QueryClientProvider>
    </ApiProvider>,
  );
  return navigate;
}

describe('Inbox', () => {
  it('lists both sections with counts and opens a card on its layer', async () => {
    const navigate = renderInbox('p1');
    expect(await screen.findByRole('heading', { name: 'Assigned to me (1)' })).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Answered, waiting to be applied (0)' })).toBeInTheDocument();
    expect(screen.getByText('No answered cards on layers you own.')).toBeInTheDocument();
    await userEvent.setup().click(screen.getByRole('button', { name: /Which currencies\?/ }));
    expect(navigate).toHaveBeenCalledWith({ view: 'node', nodeId: 'n1', layer: 'ux', cardId: 'c1' });
    expect(screen.getByRole('button', { name: /Which currencies\?/ })).toHaveTextContent(
      'Payment links · ux',
    );
  });

  it('shows why it failed instead of empty sections', async () => {
    renderInbox('p2');
    expect(await screen.findByRole('alert')).toHaveTextContent("You're not a member of this project");
    expect(screen.queryByText('Nothing waiting for your answer.')).toBeNull();
  });
});
