import { memo, useMemo } from 'react';
import { type DiffLineKind, diffLines } from './diffLines';

const LOOK: Record<DiffLineKind, string> = {
  added: 'bg-green-100 dark:bg-green-950/60',
  removed: 'bg-red-100 dark:bg-red-950/60',
  meta: 'text-zinc-500 dark:text-zinc-400',
  plain: '',
};

/** A unified diff as it reads: one row per line, additions green, removals red, headers muted. */
export const DiffView = memo(function DiffView({ diff }: { diff: string }) {
  const lines = useMemo(() => diffLines(diff), [diff]);
  return (
    <section
      aria-label="Diff"
      // biome-ignore lint/a11y/noNoninteractiveTabindex: a scrolling region must be reachable by keyboard
      tabIndex={0}
      className="min-h-0 flex-1 overflow-auto font-mono text-xs leading-[1.5em] focus-visible:outline-2 focus-visible:outline-sky-500"
    >
      {/* As wide as the longest line, so a coloured row stays coloured when scrolled sideways. */}
      <div className="w-max min-w-full">
        {lines.map((line, i) => (
          // The lines of one diff never move, so the index is their identity.
          <div
            key={i}
            data-line={line.kind}
            className={`min-h-[1.5em] whitespace-pre px-2 ${LOOK[line.kind]}`}
          >
            {line.text}
          </div>
        ))}
      </div>
    </section>
  );
});
