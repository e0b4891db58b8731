import { Copy } from 'lucide-react';
import { toast } from 'sonner';
import { Tooltip } from '../ui';

export function CommandBox({ command }: { command: string }) {
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(command);
      toast('Copied');
    } catch (error) {
      toast.error(error instanceof Error ? error.message : String(error));
    }
  };
  return (
    <div className="flex items-start gap-2 rounded border border-zinc-200 bg-zinc-50 px-2 py-1.5 dark:border-zinc-800 dark:bg-zinc-900">
      <code className="min-w-0 flex-1 select-all break-all font-mono text-xs">{command}</code>
      <Tooltip content="Copy">
        <button
          type="button"
          onClick={() => void copy()}
          aria-label="Copy"
          className="rounded p-0.5 text-zinc-500 hover:bg-zinc-200 focus-visible:outline-2 focus-visible:outline-sky-500 dark:hover:bg-zinc-800"
        >
          <Copy aria-hidden className="size-3.5" />
        </button>
      </Tooltip>
    </div>
  );
}
