import { Fragment, memo, type ReactElement, type ReactNode, useMemo } from 'react';
import Markdown, { type Components } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { markdownBlocks } from './markdownBlocks';

// No rehype-raw: raw HTML in a draft is shown as text, never run.
const PLUGINS = [remarkGfm];

// A plain link would take the whole window away from the app, an unsaved edit
// with it; the shell hands links that open a new window to the system browser.
const COMPONENTS: Components = {
  a: ({ node: _node, ...props }) => <a {...props} target="_blank" rel="noreferrer" />,
};

// The blocks of the text shown last, rendered: going back to the preview after
// an edit parses only the blocks that changed.
let lastBlocks = new Map<string, ReactElement>();

function renderBlocks(text: string): ReactNode[] {
  const next = new Map<string, ReactElement>();
  const nodes = markdownBlocks(text).flatMap((block, index) => {
    const element =
      next.get(block) ??
      lastBlocks.get(block) ??
      Markdown({ children: block, remarkPlugins: PLUGINS, components: COMPONENTS });
    next.set(block, element);
    const rendered = <Fragment key={index}>{element}</Fragment>;
    // The line break that the whole text's rendering puts between blocks.
    return index === 0 ? [rendered] : ['\n', rendered];
  });
  lastBlocks = next;
  return nodes;
}

const LOOK = [
  'text-sm leading-relaxed break-words',
  '[&_h1]:mt-4 [&_h1]:mb-2 [&_h1]:text-xl [&_h1]:font-semibold',
  '[&_h2]:mt-4 [&_h2]:mb-2 [&_h2]:text-lg [&_h2]:font-semibold',
  '[&_h3]:mt-3 [&_h3]:mb-1 [&_h3]:font-semibold',
  '[&_p]:my-2 [&_ul]:my-2 [&_ul]:list-disc [&_ul]:pl-6 [&_ol]:my-2 [&_ol]:list-decimal [&_ol]:pl-6',
  '[&_li.task-list-item]:list-none [&_ul.contains-task-list]:pl-2',
  '[&_a]:text-sky-700 [&_a]:underline dark:[&_a]:text-sky-400',
  '[&_code]:rounded [&_code]:bg-zinc-100 [&_code]:px-1 [&_code]:font-mono dark:[&_code]:bg-zinc-800',
  '[&_pre]:my-2 [&_pre]:overflow-x-auto [&_pre]:rounded [&_pre]:bg-zinc-100 [&_pre]:p-3 dark:[&_pre]:bg-zinc-800',
  '[&_pre_code]:bg-transparent [&_pre_code]:p-0',
  '[&_blockquote]:border-l-4 [&_blockquote]:border-zinc-300 [&_blockquote]:pl-3 [&_blockquote]:text-zinc-600',
  '[&_table]:my-2 [&_table]:border-collapse [&_th]:border [&_th]:px-2 [&_th]:py-1 [&_td]:border [&_td]:px-2 [&_td]:py-1',
  '[&_th]:border-zinc-300 [&_td]:border-zinc-300 dark:[&_th]:border-zinc-700 dark:[&_td]:border-zinc-700',
  '[&_hr]:my-4 [&_del]:text-zinc-500',
].join(' ');

/**
 * GitHub Flavored Markdown; an empty text reads as the word Empty in italics.
 * Parsing a long draft takes a noticeable moment, so it is redone only when the
 * text changes, and then only for the blocks that changed.
 */
export const GfmPreview = memo(function GfmPreview({
  text,
  className,
}: {
  text: string;
  className?: string;
}) {
  const content = useMemo(() => renderBlocks(text === '' ? '_Empty_' : text), [text]);
  return <div className={`${LOOK} ${className ?? ''}`}>{content}</div>;
});
