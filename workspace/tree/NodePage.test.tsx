import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { ApiProvider } from '@tarvix/client/api';
import type { Node } from '@tarvix/client/model';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { type Loopback, reply, startLoopback } from '../../client/testing/loopback';
import type { Route } from '../frame/route';
import { FrameSlotsProvider, type LayerViewProps } from '../frame/slots';
import { TooltipProvider } from '../ui';
import { NodePage } from './NodePage';

const feature: Node = {
  id: 'n1',
  projectId: 'p1',
  parentId: 'p',
  kind: 'feature',
  slug: 'links',
  title: 'Payment links',
  status: 'shaping',
  branch: null,
  layers: [
    { id: 'l-tech', kind: 'technical', state: 'draft' },
    { id: 'l-biz', kind: 'business', state: 'signed_off' },
  ],
};

let cloud: Loopback;
let host: Loopback;
beforeAll(async () => {
  cloud = await startLoopback((request, res) => {
    if (request.url === '/nodes/n1') return reply(res, 200, feature);
    reply(res, 404, { error: 'not_found' });
  });
  host = await startLoopback((request, res) => {
    if (request.url === '/projects/p1/repo') return reply(res, 200, { configured: false });
    reply(res, 404, { error: 'not_found' });
  });
});
afterAll(() => Promise.all([cloud.close(), host.close()]));
afterEach(cleanup);

function LayerStandIn({ layerId, cardId }: LayerViewProps) {
  return <p>{`layer ${layerId}, card ${cardId ?? 'none'}`}</p>;
}

function renderPage(first: Extract<Route, { view: 'node' }>) {
  const routes: Route[] = [];
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  function Harness() {
    const [route, setRoute] = useState(first);
    const navigate = vi.fn((next: Route) => {
      routes.push(next);
      if (next.view === 'node') setRoute(next);
    });
    return <NodePage projectId="p1" route={route} navigate={navigate} />;
  }
  render(
    <ApiProvider credentials={{ serverUrl: cloud.url, token: 'tvx_t' }} hostUrl={host.url}>
      <QueryClientProvider client={client}>
        <TooltipProvider>
          <FrameSlotsProvider slots={{ LayerView: LayerStandIn }}>
            <Harness />
          </FrameSlotsProvider>
        </TooltipProvider>
      </QueryClientProvider>
    </ApiProvider>,
  );
  return { routes, user: userEvent.setup() };
}

const tabTexts = () => screen.getAllByRole('tab').map((tab) => tab.textContent);

describe('node page', () => {
  it('moves between layer tabs with the arrow keys and opens one with Enter, dropping the card', async () => {
    const { routes, user } = renderPage({ view: 'node', nodeId: 'n1', layer: 'ux', cardId: 'c1' });
    expect(await screen.findByRole('heading', { name: 'Payment links' })).toBeInTheDocument();
    expect(tabTexts()).toEqual(['business', 'technical', 'impact']);
    // The route names a layer this node lacks: the first layer shows.
    expect(screen.getByRole('tab', { selected: true })).toHaveTextContent('business');
    expect(screen.getByText('layer l-biz, card c1')).toBeInTheDocument();

    await user.tab();
    expect(screen.getByRole('tab', { name: /business/ })).toHaveFocus();
    await user.keyboard('{ArrowRight}');
    expect(screen.getByRole('tab', { name: /technical/ })).toHaveFocus();
    expect(routes).toEqual([]);
    await user.keyboard('{Enter}');
    expect(routes).toEqual([{ view: 'node', nodeId: 'n1', layer: 'technical' }]);
    expect(screen.getByRole('tab', { selected: true })).toHaveTextContent('technical');
    expect(screen.getByText('layer l-tech, card none')).toBeInTheDocument();

    await user.keyboard('{ArrowRight}{ }');
    expect(routes.at(-1)).toEqual({ view: 'node', nodeId: 'n1', tab: 'impact' });
    expect(screen.getByRole('tab', { selected: true })).toHaveTextContent('impact');
  });

  it('says so when the node cannot be read', async () => {
    renderPage({ view: 'node', nodeId: 'gone' });
    expect(await screen.findByRole('alert')).toHaveTextContent('Not found');
  });
});
