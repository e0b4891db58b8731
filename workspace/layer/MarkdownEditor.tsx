import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { EditorState } from '@codemirror/state';
import { EditorView, highlightActiveLine } from '@codemirror/view';
import { minimalSetup } from 'codemirror';
import { useEffect, useRef } from 'react';
import { codeLanguage } from './codeLanguage';

interface Props {
  value: string;
  onChange(text: string): void;
  className?: string;
  label?: string;
  /** Takes the keyboard when it appears, as after choosing to edit. */
  autoFocus?: boolean;
}

// Follows the page's colours, so the editor reads well in the light and the dark look.
const look = EditorView.theme({
  '&': { height: '100%', fontSize: '0.875rem', backgroundColor: 'transparent', color: 'inherit' },
  '&.cm-focused': { outline: 'none' },
  '.cm-scroller': {
    fontFamily: 'ui-monospace, SFMono-Regular, Menlo, Consolas, monospace',
    lineHeight: '1.6',
  },
  '.cm-content': { padding: '0.75rem 0', caretColor: 'currentColor' },
  '.cm-line': { padding: '0 1rem' },
  '.cm-activeLine': { backgroundColor: 'rgba(127, 127, 127, 0.1)' },
  '&.cm-focused .cm-cursor': { borderLeftColor: 'currentColor' },
});

function newState(doc: string, onChange: { current: (text: string) => void }, label: string): EditorState {
  return EditorState.create({
    doc,
    extensions: [
      minimalSetup,
      look,
      highlightActiveLine(),
      EditorView.lineWrapping,
      markdown({ base: markdownLanguage, codeLanguages: codeLanguage }),
      EditorView.contentAttributes.of({ 'aria-label': label }),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) onChange.current(update.state.doc.toString());
      }),
    ],
  });
}

/** Markdown editor. A value that differs from the editor's text is a new text: undo stops there. */
export function MarkdownEditor({ value, onChange, className, label = 'Draft', autoFocus = false }: Props) {
  const host = useRef<HTMLDivElement>(null);
  const view = useRef<EditorView | null>(null);
  const change = useRef(onChange);
  change.current = onChange;
  const initial = useRef({ value, label, autoFocus });

  useEffect(() => {
    if (!host.current) return;
    const v = new EditorView({
      state: newState(initial.current.value, change, initial.current.label),
      parent: host.current,
    });
    view.current = v;
    if (initial.current.autoFocus) v.focus();
    return () => {
      v.destroy();
      view.current = null;
    };
  }, []);

  useEffect(() => {
    const v = view.current;
    if (v && v.state.doc.toString() !== value) v.setState(newState(value, change, label));
  }, [value, label]);

  return <div ref={host} className={`cm-host min-h-0 overflow-auto ${className ?? ''}`} />;
}
