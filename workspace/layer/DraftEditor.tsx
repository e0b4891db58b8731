import { type ComponentProps, lazy } from 'react';
import { OnDemand } from '../ui/OnDemand';

// CodeMirror and its language list are large; they load the first time an
// editor is shown, never with the first screen.
const Editor = lazy(() => import('./MarkdownEditor').then((m) => ({ default: m.MarkdownEditor })));

export type DraftEditorProps = ComponentProps<typeof Editor>;

/** The Markdown editor, loaded on demand; its place stays empty for the moment it takes. */
export function DraftEditor(props: DraftEditorProps) {
  return (
    <OnDemand fallback={<div aria-busy className={`min-h-0 ${props.className ?? ''}`} />}>
      <Editor {...props} />
    </OnDemand>
  );
}
