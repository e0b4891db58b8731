export function Badge({ label, danger }: { label: string; danger?: boolean }) {
  return (
    <span
      className={`rounded px-1.5 py-px text-[10px] leading-4 ${
        danger
          ? 'bg-red-100 text-red-800 dark:bg-red-900/50 dark:text-red-200'
          : 'bg-zinc-100 text-zinc-700 dark:bg-zinc-800 dark:text-zinc-300'
      }`}
    >
      {label}
    </span>
  );
}
