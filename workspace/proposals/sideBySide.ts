import { diffLines } from 'diff';

export type RunKind = 'same' | 'removed' | 'added';
export interface Run {
  kind: RunKind;
  text: string;
}

export type RowKind = 'same' | 'removed' | 'added' | 'pad';
export interface Row {
  kind: RowKind;
  text: string;
}

export interface SideBySide {
  left: Row[];
  right: Row[];
}

// Unrelated 200,000-character texts can keep the line diff busy for seconds;
// past this budget the whole text is shown as replaced instead.
export const DIFF_TIMEOUT_MS = 400;

/** Line runs of `before` → `after`, removed before added within a replaced stretch. */
export function lineRuns(before: string, after: string, timeoutMs = DIFF_TIMEOUT_MS): Run[] {
  const changes = diffLines(before, after, { timeout: timeoutMs });
  if (!changes) return wholeTextRuns(before, after);
  return changes
    .filter((c) => c.value !== '')
    .map((c) => ({ kind: c.removed ? 'removed' : c.added ? 'added' : 'same', text: c.value }));
}

/** The fallback when the line diff gives up: everything removed, then everything added. */
export function wholeTextRuns(before: string, after: string): Run[] {
  if (before === after) return before === '' ? [] : [{ kind: 'same', text: before }];
  const runs: Run[] = [];
  if (before !== '') runs.push({ kind: 'removed', text: before });
  if (after !== '') runs.push({ kind: 'added', text: after });
  return runs;
}

/** A run's lines: its text without one final "\n", split at "\n". */
export function runLines(text: string): string[] {
  return (text.endsWith('\n') ? text.slice(0, -1) : text).split('\n');
}

/** Two columns of equal length: row i of the left stands beside row i of the right. */
export function sideBySideRows(runs: readonly Run[]): SideBySide {
  const left: Row[] = [];
  const right: Row[] = [];
  const pad: Row = { kind: 'pad', text: '' };
  for (let i = 0; i < runs.length; i++) {
    const run = runs[i]!;
    const lines = runLines(run.text);
    if (run.kind === 'same') {
      for (const text of lines) {
        left.push({ kind: 'same', text });
        right.push({ kind: 'same', text });
      }
    } else if (run.kind === 'removed') {
      const next = runs[i + 1];
      const added = next?.kind === 'added' ? runLines(next.text) : [];
      if (next?.kind === 'added') i++;
      const count = Math.max(lines.length, added.length);
      for (let k = 0; k < count; k++) {
        const l = lines[k];
        const r = added[k];
        left.push(l === undefined ? pad : { kind: 'removed', text: l });
        right.push(r === undefined ? pad : { kind: 'added', text: r });
      }
    } else {
      for (const text of lines) {
        left.push(pad);
        right.push({ kind: 'added', text });
      }
    }
  }
  return { left, right };
}

export function sideBySide(before: string, after: string, timeoutMs = DIFF_TIMEOUT_MS): SideBySide {
  return sideBySideRows(lineRuns(before, after, timeoutMs));
}
