import '@testing-library/jest-dom/vitest';
import { undo } from '@codemirror/commands';
import { EditorView } from '@codemirror/view';
import { act, cleanup, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import Markdown from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { afterEach, describe, expect, it } from 'vitest';
import { codeLanguage } from './codeLanguage';
import { GfmPreview } from './GfmPreview';
import { MarkdownEditor } from './MarkdownEditor';
import { MarkdownPreview } from './MarkdownPreview';
import { markdownBlocks } from './markdownBlocks';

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

const gfm = (text: string) => renderToStaticMarkup(<Markdown remarkPlugins={[remarkGfm]}>{text}</Markdown>);

describe('Markdown blocks', () => {
  it.each([
    [
      'headings after blank lines',
      '# A\n\npara\n\n- a\n\n- b\n\n## B\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n- [x] t\n\n### C\ntext ~~x~~',
      3,
    ],
    ['a heading inside fenced code', '```\n\n# not\n```\n\n# yes\n', 2],
    ['a fence closed only by a long enough marker', '~~~~\n\n# in\n~~~\n\n# in\n~~~~~\n\n# out', 2],
    ['a loose list item before a heading', '- a\n\n  b\n\n# h\n\n- c', 2],
    ['a quote before a heading', '> q\n\n# h\n> r', 2],
    ['CRLF line ends', '# a\r\n\r\ntext\r\n\r\n# b\r\n', 2],
    [
      'headings right after a paragraph, a table row and a list item',
      'p  \n# h\n| a |\n|---|\n| 1 |\n# i\n- x\n# j',
      4,
    ],
    ['a quote right before a heading', '> q\n# h', 2],
    ['hashes that are no heading', '#5 is not\n\n#tag', 1],
    ['blank lines before the first heading', '\n\n# a\n\nb', 1],
    ['a link definition, which applies to the whole text', '[x]\n\n# h\n\n[x]: https://e.com', 1],
    ['a footnote', 'a[^1]\n\n# h\n\n[^1]: note', 1],
    ['an HTML comment over blank lines', '<!--\n\n# h\n-->\n\n# after', 1],
    ['an HTML block, which a heading does not end', '<div>\n# h\n\n# after', 1],
    ['an indented fence, which may belong to a list item', '- a\n\n  ```\n\n# h\n\n  ```\n\n# x\n', 1],
    ['a fence info with a backtick', '```js `x`\n\n# h\n```\n\n# x', 1],
  ])('%s', (_, text, count) => {
    const blocks = markdownBlocks(text);
    expect(blocks).toHaveLength(count);
    expect(blocks.join('\n')).toBe(text);
    expect(blocks.map(gfm).join('\n')).toBe(gfm(text));
  });

  it('shows an edited text in full when only some of its blocks changed', () => {
    const first = '# One\n\nalpha\n\n# Two\n\nbeta\n\n# Three\n\n- [ ] gamma';
    const edited = '# One\n\nalpha\n\n# Two\n\nbeta, edited\n\n# Three\n\n- [ ] gamma\n\n# Four';
    const { container, rerender } = render(<GfmPreview text={first} />);
    rerender(<GfmPreview text={edited} />);
    const whole = render(<Markdown remarkPlugins={[remarkGfm]}>{edited}</Markdown>);
    expect(container.firstElementChild?.innerHTML).toBe(whole.container.innerHTML);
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
