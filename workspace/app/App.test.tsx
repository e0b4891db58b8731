import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { deadUrl, type Loopback, reply, startLoopback } from '../../client/testing/loopback';
import { App } from './App';

let cloud: Loopback;
let hostUrl: string;
let name = 'Ann Lee';
beforeAll(async () => {
  // No screen here needs the local host: any request for it finds nobody.
  hostUrl = await deadUrl();
  cloud = await startLoopback((request, res) => {
    if (request.headers.authorization !== 'Bearer tvx_admin') {
      reply(res, 401, { error: 'unauthorized' });
    } else if (request.url === '/me') {
      reply(res, 200, { id: 'u1', name, isAdmin: true, tenant: { name: 'Acme', domain: 'acme.io' } });
    } else if (request.url === '/projects' || request.url === '/projects/others') {
      reply(res, 200, []);
    } else {
      reply(res, 401, { error: 'unauthorized' });
    }
  });
  // The development override: the UI talks to this loopback server.
  localStorage.setItem('tarvix.serverUrl', cloud.url);
});
afterAll(() => cloud.close());
afterEach(() => {
  cleanup();
  localStorage.removeItem('tarvix.auth');
});

describe('the root', () => {
  it('signs in with an access token, names the user, and signs out again', async () => {
    const user = userEvent.setup();
    render(<App hostUrl={hostUrl} />);
    await user.click(await screen.findByRole('button', { name: 'Use an access token' }));
    await user.type(screen.getByLabelText('Token'), 'tvx_admin');
    await user.click(screen.getByRole('button', { name: 'Sign in' }));
    expect(await screen.findByRole('heading', { name: 'Projects' })).toBeInTheDocument();
    expect(await screen.findByText('Ann Lee')).toBeInTheDocument();
    expect(JSON.parse(localStorage.getItem('tarvix.auth') ?? '')).toEqual({
      serverUrl: cloud.url,
      token: 'tvx_admin',
    });
    await user.click(screen.getByRole('button', { name: 'Sign out' }));
    expect(await screen.findByText('Sign in to Tarvix')).toBeInTheDocument();
    expect(localStorage.getItem('tarvix.auth')).toBeNull();
  });

  it('returns to sign-in when a stored token is refused by a query', async () => {
    localStorage.setItem('tarvix.auth', JSON.stringify({ serverUrl: cloud.url, token: 'tvx_revoked' }));
    render(<App hostUrl={hostUrl} />);
    expect(await screen.findByText('Sign in to Tarvix')).toBeInTheDocument();
    expect(localStorage.getItem('tarvix.auth')).toBeNull();
  });

  it('starts with a fresh cache for the next session', async () => {
    const user = userEvent.setup();
    localStorage.setItem('tarvix.auth', JSON.stringify({ serverUrl: cloud.url, token: 'tvx_admin' }));
    render(<App hostUrl={hostUrl} />);
    expect(await screen.findByRole('heading', { name: 'Projects' })).toBeInTheDocument();
    expect(await screen.findByText('Ann Lee')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Sign out' }));
    name = 'Bo';
    await user.click(await screen.findByRole('button', { name: 'Use an access token' }));
    await user.type(screen.getByLabelText('Token'), 'tvx_admin');
    await user.click(screen.getByRole('button', { name: 'Sign in' }));
    expect(await screen.findByText('Bo')).toBeInTheDocument();
  });
});
