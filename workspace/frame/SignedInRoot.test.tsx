import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { type Loopback, reply, startLoopback } from '../../client/testing/loopback';
import { App } from '../app/App';

let cloud: Loopback;
let name = '';

beforeAll(async () => {
  window.matchMedia ??= (query: string) =>
    ({
      matches: false,
      media: query,
      onchange: null,
      addEventListener: () => undefined,
      removeEventListener: () => undefined,
      addListener: () => undefined,
      removeListener: () => undefined,
      dispatchEvent: () => false,
    }) as MediaQueryList;
  cloud = await startLoopback((request, res) => {
    if (request.method === 'PATCH' && request.url === '/me') {
      name = (JSON.parse(request.body) as { name: string }).name;
      return reply(res, 200, { ok: true });
    }
    if (request.url === '/me') {
      return reply(res, 200, { id: 'u1', name, isAdmin: true, tenant: { name: 'Acme', domain: 'acme.io' } });
    }
    if (request.url === '/projects/p1') return reply(res, 200, { name: 'Shop', members: [] });
    if (request.url.startsWith('/nodes') || request.url === '/projects') return reply(res, 200, []);
    if (request.url.startsWith('/cards/inbox')) return reply(res, 200, { assigned: [], pendingApply: [] });
    reply(res, 404, { error: 'not_found' });
  });
  localStorage.setItem('tarvix.serverUrl', cloud.url);
});
afterAll(() => cloud.close());
afterEach(cleanup);

describe('the signed-in root', () => {
  it('asks a nameless user for a name first, then opens the project that was open', async () => {
    localStorage.setItem('tarvix.auth', JSON.stringify({ serverUrl: cloud.url, token: 'tvx_admin' }));
    localStorage.setItem('tarvix.project', 'p1');
    const user = userEvent.setup();
    render(<App />);

    expect(await screen.findByRole('heading', { name: 'Welcome to Tarvix' })).toBeTruthy();
    expect(screen.getByText('Acme').parentElement?.textContent).toBe(
      'You joined Acme as its first member and admin. What should your colleagues call you?',
    );
    expect(screen.queryByText('Shop')).toBeNull();
    const field = screen.getByLabelText('Name');
    expect(document.activeElement).toBe(field);
    const next = screen.getByRole('button', { name: 'Continue' }) as HTMLButtonElement;
    await user.type(field, '   ');
    expect(next.disabled).toBe(true);
    await user.type(field, 'Ann  ');
    await user.click(next);

    expect(await screen.findByRole('button', { name: 'Shop' })).toBeTruthy();
    expect(cloud.received.find((r) => r.method === 'PATCH')?.body).toBe(JSON.stringify({ name: 'Ann' }));
    expect(screen.getByRole('heading', { name: 'Get started' })).toBeTruthy();
  });
});
