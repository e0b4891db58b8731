// Pure parsers of git's machine-readable output.

export interface PorcelainStatus {
  branch: string | null;
  upstream: string | null;
  ahead: number;
  behind: number;
  /** Paths with changes of any kind, untracked included, in git's order. */
  paths: string[];
}

/** Parses `git status --porcelain=v2 --branch -z --untracked-files=all`. */
export function parseStatusV2(output: string): PorcelainStatus {
  const status: PorcelainStatus = { branch: null, upstream: null, ahead: 0, behind: 0, paths: [] };
  const entries = output.split('\0');
  for (let i = 0; i < entries.length; i++) {
    const entry = entries[i] ?? '';
    if (entry === '') continue;
    if (entry.startsWith('# branch.head ')) {
      const head = entry.slice('# branch.head '.length);
      status.branch = head === '(detached)' ? null : head;
    } else if (entry.startsWith('# branch.upstream ')) {
      status.upstream = entry.slice('# branch.upstream '.length);
    } else if (entry.startsWith('# branch.ab ')) {
      const match = /^\+(\d+) -(\d+)$/.exec(entry.slice('# branch.ab '.length));
      if (match) {
        status.ahead = Number(match[1]);
        status.behind = Number(match[2]);
      }
    } else if (entry.startsWith('1 ')) {
      status.paths.push(fieldsFrom(entry, 8));
    } else if (entry.startsWith('2 ')) {
      status.paths.push(fieldsFrom(entry, 9));
      i++; // the original path of a rename follows as its own entry
    } else if (entry.startsWith('u ')) {
      status.paths.push(fieldsFrom(entry, 10));
    } else if (entry.startsWith('? ')) {
      status.paths.push(entry.slice(2));
    }
  }
  return status;
}

/** The rest of a line after `count` space-separated fields (paths may hold spaces). */
function fieldsFrom(line: string, count: number): string {
  let index = 0;
  for (let n = 0; n < count; n++) {
    const next = line.indexOf(' ', index);
    if (next < 0) return '';
    index = next + 1;
  }
  return line.slice(index);
}

/** Parses `git rev-list --left-right --count A...B`: commits only in A, then only in B. */
export function parseLeftRight(output: string): { left: number; right: number } {
  const [left, right] = output.trim().split(/\s+/).map(Number);
  return { left: Number.isFinite(left) ? (left ?? 0) : 0, right: Number.isFinite(right) ? (right ?? 0) : 0 };
}

export interface RefInfo {
  ref: string;
  oid: string;
  date: string;
  subject: string;
}

export const REF_FORMAT = '%(refname)%00%(objectname)%00%(committerdate:iso-strict)%00%(subject)';

/** Parses `git for-each-ref --format=REF_FORMAT`. */
export function parseRefs(output: string): RefInfo[] {
  const refs: RefInfo[] = [];
  for (const line of output.split('\n')) {
    if (line === '') continue;
    const [ref, oid, date, ...subject] = line.split('\0');
    if (!ref || !oid) continue;
    refs.push({ ref, oid, date: date ?? '', subject: subject.join('\0') });
  }
  return refs;
}
