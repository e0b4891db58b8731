import { describe, expect, it } from 'vitest';
import { appendToSection, openPoints } from './markdown';

describe('openPoints', () => {
  it('finds unchecked tasks, markers and questions under their heading, not inside code', () => {
    const md = [
      '# Title',
      'Intro. Why now?',
      '## Risks',
      '- [x] Done already',
      '- [ ] Pick a provider',
      'TODO: load test',
      '```',
      'const q = a ? b : c; // TODO?',
      '```',
      '- plain statement',
    ].join('\n');
    expect(openPoints(md)).toEqual([
      { line: 'Intro. Why now?', text: 'Intro. Why now?', heading: 'Title' },
      { line: '- [ ] Pick a provider', text: 'Pick a provider', heading: 'Risks' },
      { line: 'TODO: load test', text: 'TODO: load test', heading: 'Risks' },
    ]);
  });
});

describe('appendToSection', () => {
  it('adds the section at the end when missing, also to an empty draft', () => {
    expect(appendToSection('# A\n\ntext\n', 'Decisions', ['- one'])).toBe(
      '# A\n\ntext\n\n## Decisions\n\n- one\n',
    );
    expect(appendToSection('', 'Decisions', ['- one'])).toBe('## Decisions\n\n- one\n');
  });

  it('appends inside an existing section, before the next one', () => {
    const md = '# A\n\n## Decisions\n\n- old\n\n## Later\n\nrest\n';
    expect(appendToSection(md, 'Decisions', ['- new'])).toBe(
      '# A\n\n## Decisions\n\n- old\n- new\n\n## Later\n\nrest\n',
    );
  });
});
