import { describeError } from '@tarvix/client/errors';
import { toast } from 'sonner';
import { Button, Input } from '../ui';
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
      <Input
        aria-label="Repository path"
        placeholder="/Users/me/code/project"
        value={value}
        autoFocus={autoFocus}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && onEnter) {
            event.preventDefault();
            onEnter();
          }
        }}
        className="min-w-0 flex-1 font-mono text-xs"
      />
      {shellAvailable() && (
        <Button variant="outline" onClick={() => void choose()}>
          Choose…
        </Button>
      )}
    </div>
  );
}
