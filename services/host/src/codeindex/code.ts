import type { IndexEntity } from './types';

// Heuristics over one source file; each finds declarations by their usual
// spelling and nothing more, so the index stays cheap and predictable.

const SOURCE_EXT = /\.(ts|tsx|js|jsx|mjs|cjs|py|go|rb)$/;
const CREATE_TABLE =
  /create\s+table\s+(?:if\s+not\s+exists\s+)?[`"[]?(?:\w+[`"\]]?\.[`"[]?)?(\w+)[`"\]]?\s*\(/gi;
const COMPONENT =
  /^export\s+(?:default\s+)?(?:function\s+([A-Z]\w*)\s*\(([^)]*)\)|const\s+([A-Z]\w*)\s*(?::[^=]+)?=\s*(?:\(([^)]*)\)|function))/;
const ROUTE = /\b(\w+)\.(get|post|put|patch|delete)\(\s*['"`](\/[^'"`]*)['"`]/g;
const PROPS = /\{([^}]*)\}/;

function lineAt(text: string, index: number): number {
  let line = 1;
  for (let i = 0; i < index; i++) if (text.charCodeAt(i) === 10) line++;
  return line;
}

function entity(
  kind: string,
  name: string,
  title: string,
  path: string,
  line: number,
  detail: Record<string, unknown>,
): IndexEntity {
  return { id: `${kind}:${name}`, kind, key: name, title, path, line, refs: 0, source: 'code', detail };
}

interface Column {
  name: string;
  type: string | null;
  pk: boolean;
  notNull: boolean;
  unique: boolean;
  hasDefault: boolean;
  references: string | null;
}

/** Splits a column list at top-level commas, keeping those inside brackets. */
function splitTopLevel(body: string): string[] {
  const parts: string[] = [];
  let depth = 0;
  let current = '';
  for (const ch of body) {
    if (ch === '(') depth++;
    if (ch === ')') depth--;
    if (ch === ',' && depth === 0) {
      parts.push(current);
      current = '';
    } else current += ch;
  }
  parts.push(current);
  return parts.map((part) => part.trim()).filter(Boolean);
}

function bracketBody(text: string, open: number): string {
  let depth = 0;
  for (let i = open; i < text.length; i++) {
    if (text[i] === '(') depth++;
    if (text[i] === ')' && --depth === 0) return text.slice(open + 1, i);
  }
  return text.slice(open + 1);
}

export function parseColumns(body: string): Column[] {
  const columns: Column[] = [];
  const tablePk = new Set<string>();
  for (const part of splitTopLevel(body)) {
    const pk = /^primary\s+key\s*\(([^)]*)\)/i.exec(part);
    if (pk) for (const name of (pk[1] ?? '').split(',')) tablePk.add(name.trim().replace(/[`"]/g, ''));
    if (/^(primary|foreign|unique|constraint|check|index|key)\b/i.test(part)) continue;
    const match = /^[`"]?(\w+)[`"]?\s*([A-Za-z]\w*(?:\s*\([^)]*\))?)?/.exec(part);
    if (!match?.[1]) continue;
    const ref = /references\s+[`"]?(\w+)[`"]?\s*(?:\(\s*[`"]?(\w+)[`"]?\s*\))?/i.exec(part);
    columns.push({
      name: match[1],
      type: match[2]?.replace(/\s+/g, '') ?? null,
      pk: /primary\s+key/i.test(part),
      notNull: /not\s+null/i.test(part),
      unique: /\bunique\b/i.test(part),
      hasDefault: /\bdefault\b/i.test(part),
      references: ref ? `table:${ref[1]}.${ref[2] ?? 'id'}` : null,
    });
  }
  return columns.map((column) => (tablePk.has(column.name) ? { ...column, pk: true } : column));
}

export function parseTables(path: string, text: string): IndexEntity[] {
  const found: IndexEntity[] = [];
  for (const match of text.matchAll(CREATE_TABLE)) {
    const name = (match[1] ?? '').toLowerCase();
    const open = match.index + match[0].length - 1;
    const columns = parseColumns(bracketBody(text, open));
    found.push(entity('table', name, name, path, lineAt(text, match.index), { columns }));
  }
  return found;
}

export function parseComponents(path: string, text: string): IndexEntity[] {
  if (!/\.(tsx|jsx)$/.test(path)) return [];
  const found: IndexEntity[] = [];
  text.split('\n').forEach((line, i) => {
    const match = COMPONENT.exec(line);
    if (!match) return;
    const name = match[1] ?? match[3] ?? '';
    const params = match[2] ?? match[4] ?? '';
    const props = (PROPS.exec(params)?.[1] ?? '')
      .split(',')
      .map((prop) => prop.trim().split(/[\s:=]/)[0] ?? '')
      .filter((prop) => /^\w+$/.test(prop));
    found.push(entity('component', name, name, path, i + 1, { props, usedIn: [] }));
  });
  return found;
}

export function parseEndpoints(path: string, text: string): IndexEntity[] {
  if (!SOURCE_EXT.test(path)) return [];
  const found: IndexEntity[] = [];
  for (const match of text.matchAll(ROUTE)) {
    const [, router = '', method = '', route = ''] = match;
    const key = `${method}${route}`;
    found.push({
      ...entity('endpoint', key, `${method.toUpperCase()} ${route}`, path, lineAt(text, match.index), {
        router,
        validates: [],
        middleware: [],
      }),
    });
  }
  return found;
}

export function parseModule(path: string): IndexEntity | null {
  if (!SOURCE_EXT.test(path) || /\.(test|spec)\.\w+$/.test(path)) return null;
  const name = path.replace(SOURCE_EXT, '');
  return entity('module', name, name, path, 1, {});
}

/** Files whose components render the given component by its tag. */
export function rendersComponent(text: string, name: string): boolean {
  return new RegExp(`<${name}[\\s/>]`).test(text);
}

export function parseCodeFile(path: string, text: string): IndexEntity[] {
  const module = parseModule(path);
  const tables = /\.sql$/i.test(path) || SOURCE_EXT.test(path) ? parseTables(path, text) : [];
  return [
    ...tables,
    ...parseComponents(path, text),
    ...parseEndpoints(path, text),
    ...(module ? [module] : []),
  ];
}
