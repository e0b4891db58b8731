import type { ReactNode } from 'react';

export function CentredCard({ children, wide }: { children: ReactNode; wide?: boolean }) {
  return (
    <main className="flex min-h-screen items-center justify-center bg-zinc-100 p-6 text-zinc-900 dark:bg-zinc-950 dark:text-zinc-100">
      <div
        className={`w-full ${wide ? 'max-w-xl' : 'max-w-sm'} rounded-lg border border-zinc-200 bg-white p-6 shadow-sm dark:border-zinc-800 dark:bg-zinc-900`}
      >
        {children}
      </div>
    </main>
  );
}
