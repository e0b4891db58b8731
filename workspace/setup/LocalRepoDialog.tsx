import { setRepoPath, usePlainHostApi } from '@tarvix/client/api';
import { useAction } from '@tarvix/client/cache';
import { useState } from 'react';
import { Button, Dialog, DialogContent, DialogFooter } from '../ui';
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
  const plainHost = usePlainHostApi();
  const save = useAction((value: string) => setRepoPath(plainHost, projectId, value), {
    onSuccess: () => onOpenChange(false),
  });
  const enabled = path.trim() !== '' && !save.isPending;
  const submit = () => {
    if (enabled) save.mutate(path);
  };
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent
        title="Local repository"
        description="Path to your checkout of this project's repo. Stored only on this machine."
      >
        <RepoPathField value={path} onChange={setPath} onEnter={submit} autoFocus />
        <DialogFooter>
          <Button disabled={!enabled} onClick={submit}>
            Save
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
