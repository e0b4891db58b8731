// Small, pure helpers over Markdown drafts.

export interface OpenPoint {
  /** The line exactly as it stands in the draft. */
  line: string;
  text: string;
  heading: string | null;
}

const MARKER = /\b(TODO|TBD|open question)\b/i;

export function stripListMarker(line: string): string {
  return line
    .replace(/^\s*(?:[-*+]|\d+[.)])\s+(?:\[[ xX]\]\s+)?/, '')
    .replace(/^#+\s+/, '')
    .trim();
}

/** Lines that still ask something: unchecked tasks, TODO/TBD markers and questions. */
export function openPoints(md: string): OpenPoint[] {
  const points: OpenPoint[] = [];
  let heading: string | null = null;
  let fenced = false;
  for (const line of md.split('\n')) {
    if (/^\s*```/.test(line)) fenced = !fenced;
    if (fenced) continue;
    const head = /^#{1,6}\s+(.+?)\s*#*$/.exec(line);
    if (head?.[1]) {
      heading = head[1];
      continue;
    }
    const text = stripListMarker(line);
    if (text === '') continue;
    if (/^\s*[-*+]\s+\[ \]/.test(line) || MARKER.test(line) || text.endsWith('?')) {
      points.push({ line, text, heading });
    }
  }
  return points;
}

export function headings(md: string): string[] {
  return [...md.matchAll(/^#{1,6}\s+(.+?)\s*#*$/gm)].map((match) => match[1] ?? '');
}

export function hasHeading(md: string, title: string): boolean {
  const wanted = title.toLowerCase();
  return headings(md).some((heading) => heading.toLowerCase().includes(wanted));
}

/** Appends items to a `## title` section, creating it at the end when missing. */
export function appendToSection(md: string, title: string, items: string[]): string {
  const lines = md.replace(/\s+$/, '').split('\n');
  const start = lines.findIndex((line) => new RegExp(`^##\\s+${escapeRegExp(title)}\\s*$`, 'i').test(line));
  if (start < 0) {
    const body = lines.join('\n');
    return `${body}${body ? '\n\n' : ''}## ${title}\n\n${items.join('\n')}\n`;
  }
  let end = start + 1;
  while (end < lines.length && !/^#{1,2}\s/.test(lines[end] ?? '')) end++;
  while (end > start + 1 && (lines[end - 1] ?? '').trim() === '') end--;
  lines.splice(end, 0, ...(end === start + 1 ? [''] : []), ...items);
  return `${lines.join('\n')}\n`;
}

export function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

export function clip(text: string, max: number): string {
  return text.length <= max ? text : `${text.slice(0, max - 1)}…`;
}

export function firstSentence(text: string): string {
  const flat = text.replace(/\s+/g, ' ').trim();
  const match = /^(.+?[.!?])(\s|$)/.exec(flat);
  return clip(match?.[1] ?? flat, 240);
}

const STOP = new Set(
  'about after again also because been being could does doing from have here into just like more most much only other over same should some such than that their them then there these they this those through very what when where which while will with would your agent business technical'.split(
    ' ',
  ),
);

export function keywords(text: string): Set<string> {
  const words = text.toLowerCase().match(/[a-z][a-z0-9-]{3,}/g) ?? [];
  return new Set(words.filter((word) => !STOP.has(word)));
}
