import { describeError } from '@tarvix/client/errors';
import { toast } from 'sonner';
import { pickFolder, shellAvailable } from './shell';

export interface RepoPathFieldProps {
  value: string;
  onChange: (value: string) => void;
  onPicked?: (path: string) => void;
  onEnter?: () => void;
  autoFocus?: boolean;
}

export function RepoPathField({ value, onChange, onPicked, onEnter, autoFocus }: RepoPathFieldProps) {
  const choose = async () => {
    try {
      const path = await pickFolder('Choose the repository folder', value === '' ? null : value);
      if (path === null) return;
      onChange(path);
      onPicked?.(path);
    } catch (error) {
      toast.error(describeError(error));
    }
  };
  return (
    <div className="flex gap-2">
      <input
        aria-label="Repository path"
        placeholder="/Users/me/code/project"
        value={value}
        // biome-ignore lint/a11y/noAutofocus: the dialog opens for this one field
        autoFocus={autoFocus}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && onEnter) {
            event.preventDefault();
            onEnter();
          }
        }}
        className="min-w-0 flex-1 rounded border border-zinc-300 bg-transparent px-2 py-1.5 font-mono text-xs dark:border-zinc-700"
      />
      {shellAvailable() && (
        <button
          type="button"
          onClick={() => void choose()}
          className="rounded border border-zinc-300 px-2 text-sm hover:bg-zinc-100 dark:border-zinc-700 dark:hover:bg-zinc-800"
        >
          Choose…
        </button>
      )}
    </div>
  );
}
