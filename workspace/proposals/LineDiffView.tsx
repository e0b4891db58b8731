import { memo, useMemo } from 'react';
import { type Row, type RowKind, sideBySide } from './sideBySide';

const LOOK: Record<RowKind, string> = {
  same: '',
  removed: 'bg-red-100 dark:bg-red-950/60',
  added: 'bg-green-100 dark:bg-green-950/60',
  pad: 'bg-zinc-100 dark:bg-zinc-800/70',
};

function Cell({ row }: { row: Row }) {
  // The non-breaking space keeps an empty row one line high.
  return (
    <td
      data-row={row.kind}
      className={`w-1/2 h-[1.5em] px-2 align-top whitespace-pre-wrap break-words ${LOOK[row.kind]}`}
    >
      {row.text === '' ? '\u00a0' : row.text}
    </td>
  );
}

/** The current draft on the left against a proposed text on the right, row beside row. */
export const LineDiffView = memo(function LineDiffView({ before, after }: { before: string; after: string }) {
  const rows = useMemo(() => sideBySide(before, after), [before, after]);
  return (
    <table
      aria-label="Changes"
      className="w-full table-fixed border-separate border-spacing-x-1 font-mono text-xs leading-[1.5em]"
    >
      <tbody>
        {rows.left.map((left, i) => (
          // Rows of one pair of texts never move, so the index is their identity.
          <tr key={i}>
            <Cell row={left} />
            <Cell row={rows.right[i]!} />
          </tr>
        ))}
      </tbody>
    </table>
  );
});
