import { useId, useMemo, useState } from 'react';
import { Button, cn, Dialog, DialogContent, DialogFooter, fieldClass, Input } from '../ui';
import {
  canCreate,
  effectiveSlug,
  type NewKind,
  newNodeTitle,
  parentLabel,
  parentOptions,
  possibleParents,
} from './newNode';
import type { NodeKindName } from './order';

export interface NewNodeRequest {
  parentId: string | null;
  kind: NewKind;
  title: string;
  slug: string;
}

export interface NewNodeDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  nodes: readonly { id: string; kind: NodeKindName; title: string }[];
  pending: boolean;
  onCreate: (request: NewNodeRequest) => void;
}

// The chosen parent stays when the kind changes; it stays visible too, so the
// selector never shows one parent while another would be sent.
function shownParents<N extends { id: string; kind: NodeKindName; title: string }>(
  kind: NewKind,
  parents: readonly N[],
  chosen: string | null,
) {
  const options = parentOptions(kind, parents);
  const kept = parents.find((parent) => parent.id === chosen);
  return kept && !options.includes(kept) ? [...options, kept] : options;
}

export function NewNodeDialog(props: NewNodeDialogProps) {
  return <>{props.open && <NewNodeForm {...props} />}</>;
}

// Mounted only while open, so every opening starts from a clean form.
function NewNodeForm({ open, onOpenChange, nodes, pending, onCreate }: NewNodeDialogProps) {
  const parents = useMemo(() => possibleParents(nodes), [nodes]);
  const [kind, setKind] = useState<NewKind>('feature');
  const [parentId, setParentId] = useState<string | null>(parents[0]?.id ?? null);
  const [title, setTitle] = useState('');
  const [slug, setSlug] = useState({ edited: false, typed: '' });
  const ids = { kind: useId(), parent: useId(), title: useId(), slug: useId() };
  const enabled = canCreate(title, pending);
  const submit = () => {
    if (enabled) onCreate({ parentId, kind, title, slug: effectiveSlug(title, slug) });
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent title={newNodeTitle(kind)}>
        <form
          id={ids.title}
          className="grid grid-cols-[auto_1fr] items-center gap-x-3 gap-y-2 text-sm"
          onSubmit={(event) => {
            event.preventDefault();
            submit();
          }}
        >
          <label htmlFor={ids.kind}>Kind</label>
          <select
            id={ids.kind}
            value={kind}
            onChange={(event) => setKind(event.target.value === 'epic' ? 'epic' : 'feature')}
            className={cn(fieldClass, 'h-9')}
          >
            <option value="feature">Feature</option>
            <option value="epic">Epic</option>
          </select>
          <label htmlFor={ids.parent}>Parent</label>
          <select
            id={ids.parent}
            value={parentId ?? ''}
            onChange={(event) => setParentId(event.target.value || null)}
            className={cn(fieldClass, 'h-9')}
          >
            {shownParents(kind, parents, parentId).map((parent) => (
              <option key={parent.id} value={parent.id}>
                {parentLabel(parent)}
              </option>
            ))}
          </select>
          <label htmlFor={`${ids.title}-input`}>Title</label>
          <Input
            id={`${ids.title}-input`}
            autoFocus
            value={title}
            onChange={(event) => setTitle(event.target.value)}
          />
          <label htmlFor={ids.slug}>Slug</label>
          <Input
            id={ids.slug}
            value={effectiveSlug(title, slug)}
            onChange={(event) => setSlug({ edited: true, typed: event.target.value })}
            className="font-mono"
          />
        </form>
        <DialogFooter>
          <Button type="submit" form={ids.title} disabled={!enabled}>
            Create
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
