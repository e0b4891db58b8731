import '@testing-library/jest-dom/vitest';
import { undo } from '@codemirror/commands';
import { EditorView } from '@codemirror/view';
import { act, cleanup, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { codeLanguage } from './codeLanguage';
import { GfmPreview } from './GfmPreview';
import { MarkdownEditor } from './MarkdownEditor';
import { MarkdownPreview } from './MarkdownPreview';

afterEach(cleanup);

describe('Markdown preview', () => {
  it('renders an empty text as the word Empty in italics', () => {
    const { container } = render(<GfmPreview text="" />);
    expect(container.querySelector('em')).toHaveTextContent(/^Empty$/);
  });

  it('renders the GitHub extensions', () => {
    const text =
      '| a | b |\n|---|---|\n| 1 | 2 |\n\n- [x] done\n- [ ] todo\n\n~~gone~~ see https://example.com\n';
    const { container } = render(<GfmPreview text={text} />);
    expect(screen.getByRole('table')).toBeInTheDocument();
    expect(screen.getAllByRole('checkbox')).toHaveLength(2);
    expect(container.querySelector('del')).toHaveTextContent('gone');
    const link = screen.getByRole('link', { name: 'https://example.com' });
    expect(link).toHaveAttribute('href', 'https://example.com');
    // Opened outside the window, never in place of the app.
    expect(link).toHaveAttribute('target', '_blank');
    expect(link).toHaveAttribute('rel', 'noreferrer');
  });

  it('never turns raw HTML or script links into live elements', () => {
    const { container } = render(
      <GfmPreview
        text={'<script>window.bad = 1</script>\n\n<img src=x onerror="1">\n\n[x](javascript:alert(1))'}
      />,
    );
    expect(container.querySelector('script, img')).toBeNull();
    expect(screen.getByText('x').closest('a')?.getAttribute('href') ?? '').not.toMatch(/javascript/i);
  });
});

describe('Markdown preview loaded on demand', () => {
  it('shows the rendered text once its code has arrived', async () => {
    render(<MarkdownPreview text={'# Title\n\n~~old~~ new'} />);
    expect(await screen.findByRole('heading', { name: 'Title' })).toBeInTheDocument();
    expect(screen.getByText('old').tagName).toBe('DEL');
  });
});

describe('fenced code languages', () => {
  it.each([
    ['ts', 'TypeScript'],
    ['python', 'Python'],
    ['py', 'Python'],
    ['sql', 'SQL'],
    ['js title="x"', 'JavaScript'],
  ])('%s → %s', (info, name) => {
    expect(codeLanguage(info)?.name).toBe(name);
  });

  it.each(['', 'no-such-language'])('%j → none', (info) => {
    expect(codeLanguage(info)).toBeNull();
  });
});

function Harness({ initial }: { initial: string }) {
  const [value, setValue] = useState(initial);
  return (
    <>
      <MarkdownEditor value={value} onChange={setValue} />
      <output data-testid="value">{value}</output>
      <button type="button" onClick={() => setValue('loaded elsewhere')}>
        load
      </button>
    </>
  );
}

function editor(): EditorView {
  const dom = document.querySelector('.cm-editor');
  const view = dom instanceof HTMLElement ? EditorView.findFromDOM(dom) : null;
  if (!view) throw new Error('no editor');
  return view;
}

describe('Markdown editor', () => {
  it('reports changes, and a newly loaded text starts a new undo history', () => {
    render(<Harness initial="# Title" />);
    const view = editor();
    act(() => view.dispatch({ changes: { from: view.state.doc.length, insert: '!' } }));
    expect(screen.getByTestId('value')).toHaveTextContent('# Title!');
    act(() => {
      undo(view);
    });
    expect(screen.getByTestId('value')).toHaveTextContent('# Title');

    act(() => screen.getByRole('button', { name: 'load' }).click());
    expect(editor().state.doc.toString()).toBe('loaded elsewhere');
    expect(undo(editor())).toBe(false);
    expect(editor().state.doc.toString()).toBe('loaded elsewhere');
  });
});
