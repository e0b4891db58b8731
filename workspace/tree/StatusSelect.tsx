import { type NodeStatusName, STATUSES } from './look';

// Controlled by the stored status: a choice shows only once the node reloads,
// and a refused one never shows.
export function StatusSelect({
  status,
  onChange,
}: {
  status: NodeStatusName;
  onChange: (s: NodeStatusName) => void;
}) {
  return (
    <select
      aria-label="Status"
      value={status}
      onChange={(event) => {
        const next = STATUSES.find((value) => value === event.target.value);
        if (next && next !== status) onChange(next);
      }}
      className="rounded border border-zinc-300 bg-white px-1.5 py-1 text-xs dark:border-zinc-700 dark:bg-zinc-900"
    >
      {STATUSES.map((value) => (
        <option key={value} value={value}>
          {value}
        </option>
      ))}
    </select>
  );
}
