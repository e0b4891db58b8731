import type { ReactNode } from 'react';
import { Badge } from '../ui';
import { type NavEntry, shortCount } from './navigation';

export interface NavColumnProps {
  entries: NavEntry[];
  current: string;
  onGo: (view: NavEntry['view']) => void;
  children: ReactNode;
}

export function NavColumn({ entries, current, onGo, children }: NavColumnProps) {
  return (
    <aside className="flex w-64 shrink-0 flex-col overflow-y-auto border-zinc-200 border-r bg-zinc-50 p-2 dark:border-zinc-800 dark:bg-zinc-900/60">
      <nav aria-label="Views" className="flex flex-col gap-0.5">
        {entries.map((entry) => (
          <button
            key={entry.view}
            type="button"
            onClick={() => onGo(entry.view)}
            aria-current={entry.view === current ? 'page' : undefined}
            className={`flex items-center justify-between rounded px-2 py-1 text-left text-sm focus-visible:outline-2 focus-visible:outline-sky-500 ${
              entry.view === current
                ? 'bg-sky-100 text-sky-950 dark:bg-sky-900/40 dark:text-sky-50'
                : 'hover:bg-zinc-200/70 dark:hover:bg-zinc-800'
            }`}
          >
            {entry.label}
            {entry.badge && (
              <Badge variant={entry.badge.style === 'primary' ? 'default' : 'secondary'}>
                {shortCount(entry.badge.count)}
              </Badge>
            )}
          </button>
        ))}
      </nav>
      {children}
    </aside>
  );
}
