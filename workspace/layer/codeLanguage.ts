import { LanguageDescription } from '@codemirror/language';
import { languages } from '@codemirror/language-data';

// Fence names are matched by language name and alias; short names such as
// `py` or `ts` are only known as file extensions, so try those too.
export function codeLanguage(info: string): LanguageDescription | null {
  const name = info.trim().split(/\s/)[0] ?? '';
  if (name === '') return null;
  return (
    LanguageDescription.matchLanguageName(languages, name, true) ??
    LanguageDescription.matchFilename(languages, `x.${name}`)
  );
}
