interface BriefItem {
  id: string;
  section: string;
  state?: string;
  resolved: string;
  mismatch?: string;
  entity?: { path: string | null; line: number | null };
}

export interface BriefInput {
  title: string;
  slug: string;
  status: string;
  branch: string | null;
  /** The feature's layer documents as committed in the checkout, upper layer first. */
  layers: Array<{ kind: string; markdown: string }>;
  resolved: BriefItem[];
}

function where(item: BriefItem): string {
  if (!item.entity?.path) return 'not in the code yet';
  return item.entity.line === null ? item.entity.path : `${item.entity.path}:${item.entity.line}`;
}

/** The implementation brief a coding agent gets for one feature, as Markdown. */
export function composeBrief(input: BriefInput): string {
  const lines = [
    `# Implementation brief: ${input.title}`,
    '',
    `Feature \`feature:${input.slug}\` · status ${input.status}${input.branch ? ` · branch \`${input.branch}\`` : ''}`,
    '',
    '## Impact',
    '',
  ];
  if (input.resolved.length === 0) lines.push('No impact declared yet.');
  for (const item of input.resolved) {
    const warning =
      item.mismatch === 'missing'
        ? ' — declared existing but missing from the code'
        : item.mismatch
          ? ' — declared planned but already exists'
          : '';
    lines.push(`- \`${item.id}\` (${item.state ?? item.resolved}): ${where(item)}${warning}`);
  }
  for (const layer of input.layers)
    lines.push(
      '',
      `## ${layer.kind[0]?.toUpperCase()}${layer.kind.slice(1)} layer`,
      '',
      layer.markdown.trim(),
    );
  if (input.layers.length === 0)
    lines.push('', 'No layer of this feature is committed to the repository yet.');
  return `${lines.join('\n')}\n`;
}
