import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { deadUrl, type Loopback, reply, startLoopback } from '../testing/loopback';
import { AuthProvider, useAuth } from './AuthProvider';
import { UNAUTHORIZED_EVENT } from './events';
import { SignInScreen } from './SignInScreen';
import { readStoredSession } from './session';
import { type SessionStore, shellSessionStore } from './sessionStore';

function memoryStore(initial: string | null = null) {
  let value = initial;
  const store: SessionStore = {
    get: vi.fn(async () => value),
    set: vi.fn(async (next: string) => {
      value = next;
    }),
    remove: vi.fn(async () => {
      value = null;
    }),
  };
  return { store, current: () => value };
}

function Gate() {
  const { credentials, logout } = useAuth();
  if (!credentials) return <SignInScreen />;
  return (
    <div>
      <p>Signed in with {credentials.token}</p>
      <button type="button" onClick={logout}>
        Sign out
      </button>
    </div>
  );
}

const me = { id: 'u1', name: 'Ann', isAdmin: false, tenant: { name: 'Acme', domain: 'acme.io' } };

let cloud: Loopback;
beforeAll(async () => {
  cloud = await startLoopback((request, res) => {
    const auth = request.headers.authorization;
    if (request.url === '/me') {
      if (auth === 'Bearer tvx_good' || auth === 'Bearer sess_1') reply(res, 200, me);
      else reply(res, 401, { error: 'unauthorized' });
    } else if (request.url === '/api/auth/email-otp/send-verification-otp') {
      reply(res, 200, { success: true });
    } else if (request.url === '/api/auth/sign-in/email-otp') {
      const { otp } = JSON.parse(request.body) as { otp: string };
      if (otp === '123456') reply(res, 200, { token: 'sess_1' });
      else reply(res, 400, { code: 'INVALID_OTP', message: 'Invalid OTP' });
    } else if (request.url === '/api/auth/sign-out') {
      reply(res, 200, { success: true });
    } else {
      reply(res, 404, { error: 'not_found' });
    }
  });
});
afterAll(() => cloud.close());
afterEach(() => {
  cleanup();
  cloud.received.length = 0;
});

function renderSignIn(initial: string | null = null, serverUrl = cloud.url) {
  const memory = memoryStore(initial);
  render(
    <AuthProvider store={memory.store} serverUrl={serverUrl}>
      <Gate />
    </AuthProvider>,
  );
  return memory;
}

const submit = (name: string) => screen.getByRole('button', { name });

describe('stored sessions', () => {
  it.each([
    ['a matching record', '{"serverUrl":"http://s","token":"t"}', { serverUrl: 'http://s', token: 't' }],
    ['another server', '{"serverUrl":"http://other","token":"t"}', null],
    ['unparsable text', '{serverUrl', null],
    ['no token', '{"serverUrl":"http://s"}', null],
    ['nothing', null, null],
  ])('%s', (_, text, session) => {
    expect(readStoredSession(text, 'http://s')).toEqual(session);
  });

  it('ignores a session of another server and leaves it stored', async () => {
    const stored = JSON.stringify({ serverUrl: 'http://127.0.0.1:1', token: 'tvx_good' });
    const memory = renderSignIn(stored);
    expect(await screen.findByText('Sign in to Tarvix')).toBeInTheDocument();
    expect(memory.current()).toBe(stored);
  });

  it('restores a session of the configured server', async () => {
    renderSignIn(JSON.stringify({ serverUrl: cloud.url, token: 'tvx_good' }));
    expect(await screen.findByText('Signed in with tvx_good')).toBeInTheDocument();
  });
});

describe('sign-in screen', () => {
  it('explains each step and guards the submit button', async () => {
    const user = userEvent.setup();
    renderSignIn();
    expect(await screen.findByText(/creates your account if your company uses/)).toHaveTextContent(
      'Use your work email. New here? Signing in creates your account if your company uses 127.0.0.1.',
    );
    expect(screen.getByLabelText('Email')).toHaveFocus();
    expect(submit('Email me a code')).toBeDisabled();
    await user.type(screen.getByLabelText('Email'), 'ann');
    expect(submit('Email me a code')).toBeDisabled();
    await user.type(screen.getByLabelText('Email'), '@acme.io');
    expect(submit('Email me a code')).toBeEnabled();

    await user.click(screen.getByRole('button', { name: 'Use an access token' }));
    expect(screen.getByText('Paste an access token from your admin.')).toBeInTheDocument();
    expect(screen.getByLabelText('Token')).toHaveAttribute('placeholder', 'tvx_…');
    await user.type(screen.getByLabelText('Token'), '   ');
    expect(submit('Sign in')).toBeDisabled();
    await user.click(screen.getByRole('button', { name: 'Sign in with email' }));
    expect(screen.getByLabelText('Email')).toHaveValue('ann@acme.io');
  });

  it('signs in with an e-mailed code, keeping only digits in the code field', async () => {
    const user = userEvent.setup();
    const memory = renderSignIn();
    await user.type(await screen.findByLabelText('Email'), ' ann@acme.io ');
    await user.click(submit('Email me a code'));
    expect(await screen.findByText('ann@acme.io')).toBeInTheDocument();
    expect(screen.getByText(/can use/)).toHaveTextContent(
      'If ann@acme.io can use Tarvix, a 6-digit code is on its way.',
    );
    expect(JSON.parse(cloud.received[0]?.body ?? '')).toEqual({ email: 'ann@acme.io', type: 'sign-in' });

    const field = screen.getByLabelText('Code');
    await user.type(field, '12a34b5');
    expect(field).toHaveValue('12345');
    expect(submit('Sign in')).toBeDisabled();
    await user.type(field, '6');
    expect(field).toHaveValue('123456');
    expect(submit('Sign in')).toBeEnabled();

    await user.clear(field);
    await user.paste(' 123 456 ');
    expect(field).toHaveValue('123456');

    await user.click(screen.getByRole('button', { name: 'Send a new code' }));
    await waitFor(() => expect(cloud.received).toHaveLength(2));
    expect(field).toHaveValue('123456');

    await user.click(submit('Sign in'));
    expect(await screen.findByText('Signed in with sess_1')).toBeInTheDocument();
    expect(JSON.parse(memory.current() ?? '')).toEqual({ serverUrl: cloud.url, token: 'sess_1' });
  });

  it('shows the text of a wrong code and stays', async () => {
    const user = userEvent.setup();
    renderSignIn();
    await user.type(await screen.findByLabelText('Email'), 'ann@acme.io');
    await user.click(submit('Email me a code'));
    await user.type(await screen.findByLabelText('Code'), '654321');
    await user.click(submit('Sign in'));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'That code is wrong — check the email and try again',
    );
    await user.click(screen.getByRole('button', { name: 'Use a different email' }));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('trims a pasted token before trying it', async () => {
    const user = userEvent.setup();
    const memory = renderSignIn();
    await user.click(await screen.findByRole('button', { name: 'Use an access token' }));
    await user.type(screen.getByLabelText('Token'), '  tvx_good  ');
    await user.click(submit('Sign in'));
    expect(await screen.findByText('Signed in with tvx_good')).toBeInTheDocument();
    expect(cloud.received[0]?.headers.authorization).toBe('Bearer tvx_good');
    expect(memory.current()).toBe(JSON.stringify({ serverUrl: cloud.url, token: 'tvx_good' }));
  });

  it('does not keep a token the server refuses', async () => {
    const user = userEvent.setup();
    const memory = renderSignIn();
    await user.click(await screen.findByRole('button', { name: 'Use an access token' }));
    await user.type(screen.getByLabelText('Token'), 'tvx_bad');
    await user.click(submit('Sign in'));
    expect(await screen.findByRole('alert')).toHaveTextContent('Invalid token');
    expect(memory.store.set).not.toHaveBeenCalled();
    expect(submit('Sign in')).toBeEnabled();
  });

  it('says when the server cannot be reached', async () => {
    const user = userEvent.setup();
    const memoryUrl = await deadUrl();
    renderSignIn(null, memoryUrl);
    await user.type(await screen.findByLabelText('Email'), 'ann@acme.io');
    await user.click(submit('Email me a code'));
    expect(await screen.findByRole('alert')).toHaveTextContent('Server unreachable — check your connection');
  });
});

describe('signing out', () => {
  it('never signs an access token out on the server', async () => {
    const user = userEvent.setup();
    const memory = renderSignIn(JSON.stringify({ serverUrl: cloud.url, token: 'tvx_good' }));
    await user.click(await screen.findByRole('button', { name: 'Sign out' }));
    expect(await screen.findByText('Sign in to Tarvix')).toBeInTheDocument();
    expect(memory.current()).toBeNull();
    await new Promise((done) => setTimeout(done, 50));
    expect(cloud.received).toHaveLength(0);
  });

  it('signs a session token out once, without waiting for the server', async () => {
    const user = userEvent.setup();
    const memory = renderSignIn(JSON.stringify({ serverUrl: cloud.url, token: 'sess_1' }));
    await user.click(await screen.findByRole('button', { name: 'Sign out' }));
    expect(screen.getByText('Sign in to Tarvix')).toBeInTheDocument();
    expect(memory.store.remove).toHaveBeenCalled();
    await waitFor(() => expect(cloud.received).toHaveLength(1));
    expect(cloud.received[0]).toMatchObject({ url: '/api/auth/sign-out', body: '{}' });
    expect(cloud.received[0]?.headers.authorization).toBe('Bearer sess_1');
  });

  it('signs out locally when the server cannot be reached', async () => {
    const user = userEvent.setup();
    const url = await deadUrl();
    const memory = renderSignIn(JSON.stringify({ serverUrl: url, token: 'sess_2' }), url);
    await user.click(await screen.findByRole('button', { name: 'Sign out' }));
    expect(screen.getByText('Sign in to Tarvix')).toBeInTheDocument();
    expect(memory.current()).toBeNull();
  });

  it('is forced by the unauthorized event, without a sign-out call', async () => {
    const memory = renderSignIn(JSON.stringify({ serverUrl: cloud.url, token: 'sess_1' }));
    await screen.findByText('Signed in with sess_1');
    window.dispatchEvent(new Event(UNAUTHORIZED_EVENT));
    expect(await screen.findByText('Sign in to Tarvix')).toBeInTheDocument();
    expect(memory.current()).toBeNull();
    expect(cloud.received).toHaveLength(0);
  });
});

describe('useAuth', () => {
  it('refuses to run outside AuthProvider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => render(<Gate />)).toThrow('useAuth outside AuthProvider');
  });
});

describe('the shell credential store', () => {
  afterEach(() => {
    delete window.__TARVIX__;
  });

  it('keeps the session through the credential plug-in', async () => {
    const invoke = vi.fn(async (command: string) => (command === 'plugin:credentials|get' ? 'stored' : null));
    window.__TARVIX__ = { invoke };
    const store = shellSessionStore();
    expect(await store?.get()).toBe('stored');
    await store?.set('{"token":"t"}');
    await store?.remove();
    expect(invoke.mock.calls).toEqual([
      ['plugin:credentials|get', { key: 'tarvix.auth' }],
      ['plugin:credentials|set', { key: 'tarvix.auth', value: '{"token":"t"}' }],
      ['plugin:credentials|remove', { key: 'tarvix.auth' }],
    ]);
  });
});
