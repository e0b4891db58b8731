import { IMPACT_SECTIONS, type Impact } from '@tarvix/client/model';

/**
 * Brings one impact in line with the index: planned items that now exist
 * become existing; existing items the code lacks are reported, not removed,
 * since only people can decide whether the code or the impact is wrong.
 */
export function reconcileImpact(impact: Impact, known: ReadonlySet<string>) {
  const nowExist: string[] = [];
  const missing: string[] = [];
  const next = { ...impact };
  for (const section of IMPACT_SECTIONS) {
    next[section] = impact[section].map((item) => {
      if (item.state === 'planned' && known.has(item.id)) {
        nowExist.push(item.id);
        return { ...item, state: 'existing' as const };
      }
      if (item.state === 'existing' && !known.has(item.id)) missing.push(item.id);
      return item;
    });
  }
  return { impact: next, nowExist, missing };
}

export function missingCardTitle(id: string): string {
  return `Missing in code: ${id}`;
}
