import { plainHostApi, setRepoPath } from '@tarvix/client/api';
import { useAction } from '@tarvix/client/cache';
import { useState } from 'react';
import { buttonStyle, DialogShell } from '../frame/DialogShell';
import { RepoPathField } from './RepoPathField';

export interface LocalRepoDialogProps {
  projectId: string;
  repoPath: string | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

export function LocalRepoDialog(props: LocalRepoDialogProps) {
  return props.open ? <LocalRepoForm {...props} /> : null;
}

// The path is sent as typed; the host decides whether it is a checkout. A
// refusal keeps the dialog open with the action's error toast.
function LocalRepoForm({ projectId, repoPath, open, onOpenChange }: LocalRepoDialogProps) {
  const [path, setPath] = useState(repoPath ?? '');
  const save = useAction((value: string) => setRepoPath(plainHostApi, projectId, value), {
    onSuccess: () => onOpenChange(false),
  });
  const enabled = path.trim() !== '' && !save.isPending;
  const submit = () => {
    if (enabled) save.mutate(path);
  };
  return (
    <DialogShell
      open={open}
      onOpenChange={onOpenChange}
      title="Local repository"
      description="Path to your checkout of this project's repo. Stored only on this machine."
      footer={
        <button type="button" disabled={!enabled} onClick={submit} className={buttonStyle.primary}>
          Save
        </button>
      }
    >
      <RepoPathField value={path} onChange={setPath} onEnter={submit} autoFocus />
    </DialogShell>
  );
}
