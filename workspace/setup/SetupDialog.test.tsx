import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { ApiProvider } from '@tarvix/client/api';
import { queryKeys } from '@tarvix/client/cache';
import type { SetupReply } from '@tarvix/client/model';
import { act, cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { deadUrl } from '../../client/testing/loopback';
import { TooltipProvider } from '../ui';
import { SetupDialog } from './SetupDialog';

let hostUrl: string;
beforeAll(async () => {
  hostUrl = await deadUrl();
});
afterEach(cleanup);

const reply = (statuses: Record<string, 'ok' | 'todo' | 'waiting'>): SetupReply => ({
  platform: 'win32',
  claudeLoginCommand: 'claude /login',
  checks: Object.entries(statuses).map(([id, status]) => ({ id, status, detail: `${id} detail` })),
});

// The reply is seeded into the cache and kept fresh; a request that left anyway
// would find no local host.
function renderWith(data: SetupReply) {
  const client = new QueryClient({ defaultOptions: { queries: { staleTime: Number.POSITIVE_INFINITY } } });
  const key = queryKeys.setup('p1');
  client.setQueryData(key, data);
  render(
    <ApiProvider credentials={{ serverUrl: 'http://cloud.invalid', token: 'tvx_t' }} hostUrl={hostUrl}>
      <QueryClientProvider client={client}>
        <TooltipProvider>
          <SetupDialog projectId="p1" open onOpenChange={() => {}} onLinkRepository={() => {}} />
        </TooltipProvider>
      </QueryClientProvider>
    </ApiProvider>,
  );
  return { client, key };
}

const expanded = () =>
  screen
    .getAllByRole('button')
    .filter((button) => button.getAttribute('aria-expanded') === 'true')
    .map((button) => button.textContent);

describe('SetupDialog', () => {
  it('opens the todo sections and follows new replies until the user folds one', async () => {
    const { client, key } = renderWith(
      reply({ git: 'ok', identity: 'todo', repo: 'waiting', push: 'todo', claude: 'ok' }),
    );
    expect(
      screen.getByText(
        '2 of 5 ready. You can read and discuss without these, but agents and sign-off need them.',
      ),
    ).toBeTruthy();
    expect(expanded()).toEqual(['Git knows who you are', 'You can push to the repository']);
    expect(screen.getAllByText(/PowerShell/).length).toBeGreaterThan(0);

    act(() =>
      client.setQueryData(key, reply({ git: 'todo', identity: 'ok', repo: 'ok', push: 'ok', claude: 'ok' })),
    );
    await waitFor(() => expect(expanded()).toEqual(['Git is installed']));
    expect(screen.getByText('winget install --id Git.Git -e')).toBeTruthy();

    await userEvent.setup().click(screen.getByRole('button', { name: /Git is installed/ }));
    act(() =>
      client.setQueryData(key, reply({ git: 'ok', identity: 'todo', repo: 'ok', push: 'ok', claude: 'ok' })),
    );
    expect(expanded()).toEqual([]);
  });

  it('reads ready with every section closed', () => {
    renderWith(reply({ git: 'ok', identity: 'ok', repo: 'ok', push: 'ok', claude: 'ok' }));
    expect(screen.getByText('Everything is ready.')).toBeTruthy();
    expect(expanded()).toEqual([]);
  });
});
