import { type FormEvent, useState } from 'react';
import { createServerClient } from '../api/clients';
import { getMe } from '../api/cloud';
import { sendCode, verify } from '../api/signIn';
import { describeError } from '../errors';
import { useAuth } from './AuthProvider';
import { ACCESS_TOKEN_PREFIX } from './session';

export type SignInStep = 'email' | 'code' | 'token';

function hostName(url: string): string {
  try {
    return new URL(url).hostname;
  } catch {
    return url;
  }
}

const fieldClass =
  'w-full rounded-md border border-zinc-300 bg-white px-3 py-2 text-sm text-zinc-900 outline-none focus:border-zinc-500 focus:ring-2 focus:ring-zinc-400/40 dark:border-zinc-700 dark:bg-zinc-900 dark:text-zinc-100';
const linkClass =
  'text-sm text-zinc-600 underline-offset-4 hover:underline disabled:cursor-not-allowed disabled:opacity-50 dark:text-zinc-400';

export function SignInScreen() {
  const { serverUrl, login } = useAuth();
  const [step, setStep] = useState<SignInStep>('email');
  const [email, setEmail] = useState('');
  const [code, setCode] = useState('');
  const [token, setToken] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const go = (next: SignInStep) => {
    setError(null);
    setStep(next);
  };

  // One action at a time; its failure shows as the error line.
  const guarded = async (action: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    try {
      await action();
    } catch (failure) {
      setError(describeError(failure));
    } finally {
      setBusy(false);
    }
  };

  // The token is tried before it is kept; this call is outside the query cache,
  // so a refusal stays on this screen.
  const finish = async (candidate: string) => {
    await getMe(createServerClient({ serverUrl, token: candidate }));
    await login({ serverUrl, token: candidate });
  };

  const canSubmit =
    !busy &&
    (step === 'email' ? email.includes('@') : step === 'code' ? code.length === 6 : token.trim() !== '');

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!canSubmit) return;
    if (step === 'email') {
      void guarded(async () => {
        await sendCode(serverUrl, email.trim());
        setCode('');
        setStep('code');
      });
    } else if (step === 'code') {
      void guarded(async () => finish(await verify(serverUrl, email.trim(), code.trim())));
    } else {
      void guarded(() => finish(token.trim()));
    }
  };

  const resend = () => void guarded(() => sendCode(serverUrl, email.trim()));

  return (
    <div className="flex min-h-screen items-center justify-center bg-zinc-50 p-6 dark:bg-zinc-950">
      <form
        onSubmit={submit}
        className="w-full max-w-sm space-y-4 rounded-xl border border-zinc-200 bg-white p-6 shadow-sm dark:border-zinc-800 dark:bg-zinc-900"
      >
        <h1 className="text-lg font-semibold text-zinc-900 dark:text-zinc-100">Sign in to Tarvix</h1>
        <p className="text-sm text-zinc-600 dark:text-zinc-400">
          {step === 'email' && (
            <>
              Use your work email. New here? Signing in creates your account if your company uses{' '}
              <code className="rounded bg-zinc-100 px-1 font-mono text-xs dark:bg-zinc-800">
                {hostName(serverUrl)}
              </code>
              .
            </>
          )}
          {step === 'code' && (
            <>
              If <strong className="font-semibold text-zinc-900 dark:text-zinc-100">{email.trim()}</strong>{' '}
              can use Tarvix, a 6-digit code is on its way.
            </>
          )}
          {step === 'token' && <>Paste an access token from your admin.</>}
        </p>

        {step === 'email' && (
          <label className="block space-y-1">
            <span className="text-sm font-medium text-zinc-800 dark:text-zinc-200">Email</span>
            <input
              // biome-ignore lint/a11y/noAutofocus: the screen has one field, which the user types into first
              autoFocus
              type="email"
              autoComplete="email"
              placeholder="you@company.com"
              value={email}
              onChange={(e) => setEmail(e.target.value)}
              className={fieldClass}
            />
          </label>
        )}
        {step === 'code' && (
          <label className="block space-y-1">
            <span className="text-sm font-medium text-zinc-800 dark:text-zinc-200">Code</span>
            <input
              // biome-ignore lint/a11y/noAutofocus: the screen has one field, which the user types into first
              autoFocus
              inputMode="numeric"
              autoComplete="one-time-code"
              placeholder="123456"
              value={code}
              // No maxLength: the browser would cut a pasted "123 456" before the
              // blanks are removed; the filter keeps the first six digits instead.
              onChange={(e) => setCode(e.target.value.replace(/\D/g, '').slice(0, 6))}
              className={`${fieldClass} font-mono tracking-[0.5em]`}
            />
          </label>
        )}
        {step === 'token' && (
          <label className="block space-y-1">
            <span className="text-sm font-medium text-zinc-800 dark:text-zinc-200">Token</span>
            <input
              // biome-ignore lint/a11y/noAutofocus: the screen has one field, which the user types into first
              autoFocus
              type="password"
              autoComplete="off"
              placeholder={`${ACCESS_TOKEN_PREFIX}…`}
              value={token}
              onChange={(e) => setToken(e.target.value)}
              className={fieldClass}
            />
          </label>
        )}

        {error !== null && (
          <p role="alert" className="text-sm text-red-600 dark:text-red-400">
            {error}
          </p>
        )}

        <div className="flex justify-end">
          <button
            type="submit"
            disabled={!canSubmit}
            className="rounded-md bg-zinc-900 px-4 py-2 text-sm font-medium text-white hover:bg-zinc-800 disabled:cursor-not-allowed disabled:opacity-50 dark:bg-zinc-100 dark:text-zinc-900 dark:hover:bg-zinc-200"
          >
            {step === 'email' ? 'Email me a code' : 'Sign in'}
          </button>
        </div>

        <div className="flex flex-wrap justify-between gap-2">
          {step === 'email' && (
            <button type="button" className={linkClass} onClick={() => go('token')}>
              Use an access token
            </button>
          )}
          {step === 'code' && (
            <>
              <button type="button" className={linkClass} onClick={() => go('email')}>
                Use a different email
              </button>
              <button type="button" className={linkClass} disabled={busy} onClick={resend}>
                Send a new code
              </button>
            </>
          )}
          {step === 'token' && (
            <button type="button" className={linkClass} onClick={() => go('email')}>
              Sign in with email
            </button>
          )}
        </div>
      </form>
    </div>
  );
}
