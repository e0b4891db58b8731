export function blockerLine(texts: readonly string[]): string {
  return `Sign-off: ${texts.join(' · ')}`;
}

export function BlockerStrip({ texts }: { texts: readonly string[] }) {
  return (
    <div
      role="status"
      className="border-t border-amber-200 bg-amber-50 px-3 py-1.5 text-xs text-amber-900 dark:border-amber-900 dark:bg-amber-950/40 dark:text-amber-200"
    >
      {blockerLine(texts)}
    </div>
  );
}
