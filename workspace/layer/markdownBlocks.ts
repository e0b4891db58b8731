// A long draft is parsed block by block so that a preview of a slightly edited
// text parses only the blocks that changed. The text is cut only where the
// cut cannot change the rendering: before a heading at the very start of a
// line, outside fenced code. Such a line closes every paragraph, list, quote
// and table before it. Texts whose structure could reach across such a cut
// (link or footnote definitions, which apply to the whole text; HTML blocks,
// which only a blank line ends; fences that are indented, which may belong to a
// list item; fences whose info has a backtick) stay whole.
const KEEP_WHOLE = [/\]:/, /^ {0,3}</m, /^[ \t]+(?:`{3}|~{3})/m, /^`{3,}[^`\n]+`/m];
const FENCE = /^(`{3,}|~{3,})/;
const HEADING = /^#{1,6}(?:[ \t]|\r?$)/;
const BLANK = /^[ \t]*\r?$/;

/** The text cut into pieces whose renderings, in order, render the whole text. */
export function markdownBlocks(text: string): string[] {
  if (KEEP_WHOLE.some((pattern) => pattern.test(text))) return [text];
  const lines = text.split('\n');
  const blocks: string[] = [];
  let start = 0;
  let hasContent = false;
  let fence: string | null = null;
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i] ?? '';
    const marker = FENCE.exec(line)?.[1];
    if (fence !== null) {
      if (
        marker &&
        marker[0] === fence[0] &&
        marker.length >= fence.length &&
        BLANK.test(line.slice(marker.length))
      )
        fence = null;
      continue;
    }
    if (marker) fence = marker;
    else if (hasContent && HEADING.test(line)) {
      blocks.push(lines.slice(start, i).join('\n'));
      start = i;
    }
    if (!BLANK.test(line)) hasContent = true;
  }
  blocks.push(lines.slice(start).join('\n'));
  return blocks;
}
