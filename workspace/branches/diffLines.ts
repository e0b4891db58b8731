export type DiffLineKind = 'added' | 'removed' | 'meta' | 'plain';

export interface DiffLine {
  kind: DiffLineKind;
  text: string;
}

export function diffLineKind(line: string): DiffLineKind {
  if (line.startsWith('+') && !line.startsWith('+++')) return 'added';
  if (line.startsWith('-') && !line.startsWith('---')) return 'removed';
  if (line.startsWith('diff ') || line.startsWith('@@')) return 'meta';
  return 'plain';
}

/** One row per line of a unified diff; the newline that ends the text makes no row of its own. */
export function diffLines(diff: string): DiffLine[] {
  if (diff === '') return [];
  const lines = diff.split(/\r?\n/);
  if (lines.at(-1) === '') lines.pop();
  return lines.map((text) => ({ kind: diffLineKind(text), text }));
}
