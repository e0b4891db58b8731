export type BranchSave = { save: false } | { save: true; branch: string | null };

// `typed` is null until the user has typed in the field. A cleared field
// unlinks the branch; an untouched one saves nothing.
export function branchToSave(typed: string | null): BranchSave {
  if (typed === null) return { save: false };
  const branch = typed.trim();
  return { save: true, branch: branch === '' ? null : branch };
}

export const IMPORTED_TOAST = 'technical.md from the branch was added as a proposal';
