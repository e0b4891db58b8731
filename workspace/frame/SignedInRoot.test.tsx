import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { type Loopback, reply, startLoopback } from '../../client/testing/loopback';
import { App } from '../app/App';

let cloud: Loopback;
let host: Loopback;
let name = '';
let listCut = false;

beforeAll(async () => {
  cloud = await startLoopback((request, res) => {
    if (request.method === 'PATCH' && request.url === '/me') {
      name = (JSON.parse(request.body) as { name: string }).name;
      return reply(res, 200, { ok: true });
    }
    if (request.url === '/me') {
      return reply(res, 200, { id: 'u1', name, isAdmin: true, tenant: { name: 'Acme', domain: 'acme.io' } });
    }
    if (request.url === '/projects/p1') return reply(res, 200, { name: 'Shop', members: [] });
    if (request.url === '/projects/gone') return reply(res, 403, { error: 'not_a_member' });
    if (request.url === '/projects' && listCut) return res.socket?.destroy();
    if (request.url.startsWith('/nodes') || request.url.startsWith('/projects')) return reply(res, 200, []);
    if (request.url.startsWith('/cards/inbox')) return reply(res, 200, { assigned: [], pendingApply: [] });
    reply(res, 404, { error: 'not_found' });
  });
  host = await startLoopback((request, res) => {
    if (request.url === '/health') return reply(res, 200, { ok: true });
    if (request.url === '/projects/p1/repo') return reply(res, 200, { configured: false });
    reply(res, 404, { error: 'not_found' });
  });
  localStorage.setItem('tarvix.serverUrl', cloud.url);
});
afterAll(() => Promise.all([cloud.close(), host.close()]));
afterEach(cleanup);

describe('the signed-in root', () => {
  it('asks a nameless user for a name first, then opens the project that was open', async () => {
    localStorage.setItem('tarvix.auth', JSON.stringify({ serverUrl: cloud.url, token: 'tvx_admin' }));
    localStorage.setItem('tarvix.project', 'p1');
    // The set-up check is not under test here.
    localStorage.setItem('tarvix.setup.p1', 'seen');
    const user = userEvent.setup();
    render(<App hostUrl={host.url} />);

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
    await vi.waitFor(() => expect(host.received.map((r) => r.url)).toContain('/projects/p1/repo'));
  });

  it('says why a project can no longer be opened and leads back to the list', async () => {
    name = 'Ann';
    localStorage.setItem('tarvix.auth', JSON.stringify({ serverUrl: cloud.url, token: 'tvx_admin' }));
    localStorage.setItem('tarvix.project', 'gone');
    const user = userEvent.setup();
    render(<App hostUrl={host.url} />);

    expect(await screen.findByRole('alert')).toHaveTextContent("You're not a member of this project");
    await user.click(screen.getByRole('button', { name: 'Switch project' }));
    expect(await screen.findByRole('heading', { name: 'Projects' })).toBeInTheDocument();
    expect(localStorage.getItem('tarvix.project')).toBeNull();
  });

  it('says why the project list cannot be shown', async () => {
    name = 'Ann';
    listCut = true;
    localStorage.setItem('tarvix.auth', JSON.stringify({ serverUrl: cloud.url, token: 'tvx_admin' }));
    localStorage.removeItem('tarvix.project');
    render(<App hostUrl={host.url} />);

    expect(await screen.findByRole('alert')).toHaveTextContent('Server unreachable — check your connection');
    expect(screen.queryByText(/No projects yet/)).toBeNull();
  });
});
