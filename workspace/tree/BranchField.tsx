import { GitBranch } from 'lucide-react';
import { useState } from 'react';
import { branchToSave } from './branch';

export interface BranchFieldProps {
  branch: string | null;
  onSave: (branch: string | null) => void;
}

// Shows the stored branch until the user types; Enter or leaving the field saves.
export function BranchField({ branch, onSave }: BranchFieldProps) {
  const [typed, setTyped] = useState<string | null>(null);
  const submit = () => {
    const result = branchToSave(typed);
    setTyped(null);
    if (result.save) onSave(result.branch);
  };
  return (
    <label className="flex items-center gap-1 rounded border border-zinc-300 px-1.5 focus-within:border-sky-500 dark:border-zinc-700">
      <GitBranch aria-hidden className="size-3.5 text-zinc-500" />
      <input
        aria-label="Branch"
        placeholder="link branch"
        value={typed ?? branch ?? ''}
        onChange={(event) => setTyped(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') submit();
        }}
        onBlur={submit}
        className="w-36 bg-transparent py-1 font-mono text-xs outline-none"
      />
    </label>
  );
}
