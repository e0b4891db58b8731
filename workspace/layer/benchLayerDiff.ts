// Benchmark: the review dialog's side-by-side diff and the draft preview on
// 200,000-character drafts, beside `git diff --no-index` on the same files.
// Run by scripts/bench.d/layer_diff; prints figures, asserts nothing.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { diffLines } from 'diff';
import { createElement } from 'react';
import { renderToString } from 'react-dom/server';
import { DIFF_TIMEOUT_MS, sideBySide } from '../proposals/sideBySide';
import { GfmPreview } from './GfmPreview';

const SIZE = 200_000;
const CHANGED = 0.05;

// A fixed-seed generator keeps every run on the same texts.
function random(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

function draftLines(rand: () => number): string[] {
  const words = [
    'invoice',
    'reminder',
    'customer',
    'payment',
    'link',
    'screen',
    'owner',
    'draft',
    'layer',
    'team',
  ];
  const sentence = () =>
    Array.from({ length: 6 + Math.floor(rand() * 8) }, () => words[Math.floor(rand() * words.length)]).join(
      ' ',
    );
  const lines: string[] = [];
  let size = 0;
  for (let i = 0; size < SIZE; i++) {
    const kind = i % 40;
    const line =
      kind === 0
        ? `## Section ${i / 40 + 1}`
        : kind < 4
          ? `| ${sentence().slice(0, 20)} | ${i} | ~~old~~ done |`
          : kind === 4
            ? '|---|---|---|'
            : kind < 12
              ? `- [${i % 3 ? ' ' : 'x'}] ${sentence()} https://example.com/${i}`
              : `${sentence()}. **${sentence()}** and \`code ${i}\`.`;
    lines.push(line);
    size += line.length + 1;
  }
  return lines;
}

function median(samples: number[]): number {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? 0;
}

function time(runs: number, work: () => void): number {
  work();
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    work();
    samples.push(performance.now() - start);
  }
  return median(samples);
}

const rand = random(7);
const lines = draftLines(rand);
const before = lines.join('\n');
const changed = lines.map((line, i) => (rand() < CHANGED ? `${line} (changed ${i})` : line));
const after = changed.join('\n');

const dir = mkdtempSync(join(tmpdir(), 'layer-diff-'));
try {
  const a = join(dir, 'before.md');
  const b = join(dir, 'after.md');
  writeFileSync(a, before);
  writeFileSync(b, after);

  const runs = 7;
  const git = time(runs, () => {
    const r = spawnSync('git', ['diff', '--no-index', '--no-color', a, b], { maxBuffer: 64 << 20 });
    if (r.status !== 1) throw new Error(`git diff failed: ${r.stderr}`);
  });
  const diff = time(runs, () => sideBySide(before, after));
  // The preview keeps the blocks it rendered last: every cold run gets a text
  // of its own, and every edit run differs from the text before it by one line.
  const others = Array.from({ length: runs + 1 }, (_, i) => draftLines(random(100 + i)).join('\n'));
  const preview = time(runs, () => {
    renderToString(createElement(GfmPreview, { text: others.pop() ?? before }));
  });
  renderToString(createElement(GfmPreview, { text: before }));
  let edits = 0;
  const edited = time(runs, () => {
    edits += 1;
    const text = lines
      .map((line, i) => (i === lines.length >> 1 ? `${line} (edit ${edits})` : line))
      .join('\n');
    renderToString(createElement(GfmPreview, { text }));
  });
  const rows = sideBySide(before, after).left.length;
  const fellBack = diffLines(before, after, { timeout: DIFF_TIMEOUT_MS }) === undefined;

  const ms = (n: number) => `${n.toFixed(1)} ms`;
  console.log(`drafts: ${before.length} and ${after.length} characters, ${lines.length} lines, 5% changed`);
  console.log(`git diff --no-index (reference): ${ms(git)}`);
  console.log(
    `side-by-side diff: ${ms(diff)} (${rows} rows${fellBack ? ', whole-text fallback' : ''}), ${(diff / git).toFixed(2)}× git`,
  );
  console.log(`preview renderToString: ${ms(preview)}, ${(preview / git).toFixed(2)}× git`);
  console.log(`preview after a one-line edit: ${ms(edited)}, ${(edited / git).toFixed(2)}× git`);
} finally {
  rmSync(dir, { recursive: true, force: true });
}
