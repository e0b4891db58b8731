import '@testing-library/jest-dom/vitest';
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { isOutdated, proposalMeta, proposalTitle } from './entry';
import { LineDiffView } from './LineDiffView';

afterEach(cleanup);

describe('proposal entry', () => {
  it.each([
    [{ runId: 'run-1' }, 'Agent proposal'],
    [{ runId: null }, 'Manual proposal'],
  ])('%j → %s', (p, title) => {
    expect(proposalTitle(p)).toBe(title);
  });

  it('marks a proposal made from another draft as outdated, in local time', () => {
    const p = { createdAt: '2026-03-04T05:06:07Z', baseHash: 'h1' };
    const local = new Date(p.createdAt).toLocaleString();
    expect(proposalMeta(p, 'h1')).toBe(local);
    expect(proposalMeta(p, 'h2')).toBe(`${local} · outdated`);
    expect(isOutdated(p, 'h2')).toBe(true);
  });

  it('shows an unreadable time as it came', () => {
    expect(proposalMeta({ createdAt: 'yesterday', baseHash: 'h' }, 'h')).toBe('yesterday');
  });
});

describe('line diff view', () => {
  it('puts each left row beside its right row, keeping empty rows', () => {
    render(<LineDiffView before={'a\nb\n\nz\n'} after={'a\nB\nC\n\nz\n'} />);
    const rows = screen
      .getAllByRole('row')
      .map((row) =>
        Array.from(row.children).map((cell) => `${cell.getAttribute('data-row')}:${cell.textContent}`),
      );
    expect(rows).toEqual([
      ['same:a', 'same:a'],
      ['removed:b', 'added:B'],
      ['pad:\u00a0', 'added:C'],
      ['same:\u00a0', 'same:\u00a0'],
      ['same:z', 'same:z'],
    ]);
  });
});
