import { type NodeStatusName, statusBadge } from './look';

export function StatusBadge({ status }: { status: NodeStatusName }) {
  return (
    <span
      className={`shrink-0 rounded px-1.5 py-px font-medium text-[10px] leading-4 ${statusBadge[status]}`}
    >
      {status}
    </span>
  );
}
