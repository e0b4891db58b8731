// jsdom has no layout: CodeMirror's measuring asks ranges for rectangles.
export function stubRangeRects(): void {
  const empty = { length: 0, item: () => null, [Symbol.iterator]: [][Symbol.iterator] };
  Range.prototype.getClientRects = () => empty as unknown as DOMRectList;
  Range.prototype.getBoundingClientRect = () => new DOMRect();
}
