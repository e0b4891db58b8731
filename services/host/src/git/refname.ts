// Branch names that come from requests must be plain branch names: never an
// option, a revision expression or a path outside refs/heads.

const FORBIDDEN_CHARS = new Set(['~', '^', ':', '?', '*', '[', '\\', ' ']);

function hasForbiddenChar(name: string): boolean {
  for (const char of name) {
    const code = char.charCodeAt(0);
    if (code < 0x20 || code === 0x7f || FORBIDDEN_CHARS.has(char)) return true;
  }
  return false;
}

export function isValidBranchName(name: string): boolean {
  if (name.length === 0 || name.length > 250) return false;
  if (name.startsWith('-') || name.startsWith('/') || name.endsWith('/') || name.endsWith('.')) return false;
  if (name === '@' || name === 'HEAD' || name.includes('@{') || name.includes('..') || name.includes('//'))
    return false;
  if (hasForbiddenChar(name)) return false;
  return name.split('/').every((part) => part.length > 0 && !part.startsWith('.') && !part.endsWith('.lock'));
}
