const MAX_SLUG = 80;

// The slug offered for a title; the server still validates it, so an empty
// result (a title of punctuation only) is shown as is and refused there.
export function deriveSlug(title: string): string {
  const joined = title
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-/, '')
    .replace(/-$/, '');
  return joined.slice(0, MAX_SLUG).replace(/-$/, '');
}
