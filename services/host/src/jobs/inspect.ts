import { z } from 'zod';
import type { AgentDocument, Job } from '../harness/types';
import { clip, firstSentence } from './markdown';

export interface InspectInput {
  projectName: string;
  files: string[];
  sources: AgentDocument[];
}

const Capability = z.object({ id: z.string(), title: z.string(), description: z.string().optional() });
const InspectOutput = z.object({
  domains: z.array(z.object({ id: z.string(), title: z.string(), capabilities: z.array(Capability) })),
  personas: z.array(z.object({ id: z.string(), title: z.string(), description: z.string().optional() })),
  journeys: z.array(
    z.object({
      id: z.string(),
      title: z.string(),
      persona: z.string().optional(),
      steps: z.array(z.string()),
    }),
  ),
  screens: z.array(z.object({ id: z.string(), title: z.string(), path: z.string().optional() })),
  architectureMd: z.string().min(1),
  glossaryMd: z.string().min(1),
  drafts: z.object({ business: z.string(), ux: z.string(), technical: z.string() }),
});
export type InspectOutput = z.infer<typeof InspectOutput>;

const SOURCE_ROOTS = ['src', 'app', 'lib', 'server', 'client', 'api', 'packages', 'services'];
const SKIP_DIRS = /^(\.|node_modules$|dist$|build$|vendor$|docs?$|tests?$|__tests__$|coverage$)/;
const CODE_EXT = /\.(ts|tsx|js|jsx|mjs|py|rb|go|rs|java|kt|cs|php|vue|svelte)$/;
const SCREEN_DIR = /(^|\/)(pages|screens|views|routes)\//;
const UI_EXT = /\.(tsx|jsx|vue|svelte|html)$/;

export function slugify(text: string): string {
  return text
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-|-$/g, '')
    .slice(0, 80)
    .replace(/-$/, '');
}

function titleOf(name: string): string {
  const words = name
    .replace(/\.[^.]+$/, '')
    .replace(/([a-z])([A-Z])/g, '$1 $2')
    .split(/[-_\s]+/)
    .filter(Boolean);
  const text = words.join(' ');
  return text.charAt(0).toUpperCase() + text.slice(1);
}

function languages(files: string[]): string[] {
  const counts = new Map<string, number>();
  for (const file of files) {
    const ext = /\.([A-Za-z0-9]+)$/.exec(file)?.[1]?.toLowerCase();
    if (ext && CODE_EXT.test(`.${ext}`)) counts.set(ext, (counts.get(ext) ?? 0) + 1);
  }
  return [...counts].sort((a, b) => b[1] - a[1]).map(([ext, n]) => `${ext} (${n} file${n === 1 ? '' : 's'})`);
}

/** Folders that hold the product's code, one domain each. */
function domainsOf(files: string[]): Map<string, string[]> {
  const domains = new Map<string, string[]>();
  const code = files.filter(
    (file) => CODE_EXT.test(file) && !/(^|\/)(tests?|__tests__)\/|\.test\.|\.spec\./.test(file),
  );
  for (const file of code) {
    const parts = file.split('/');
    let domain: string | undefined;
    if (parts.length >= 3 && SOURCE_ROOTS.includes(parts[0] ?? '')) domain = parts[1];
    else if (parts.length >= 2 && !SKIP_DIRS.test(parts[0] ?? '')) domain = parts[0];
    if (!domain || SKIP_DIRS.test(domain)) continue;
    const list = domains.get(domain) ?? [];
    list.push(file);
    domains.set(domain, list);
  }
  return domains;
}

function endpoints(sources: AgentDocument[]): string[] {
  const found = new Set<string>();
  const patterns = [
    /\b(?:app|router|server|api|route)\.(get|post|put|patch|delete)\(\s*['"`]([^'"`]+)['"`]/g,
    /@(?:app|router|bp|api)\.(get|post|put|patch|delete|route)\(\s*['"]([^'"]+)['"]/g,
  ];
  for (const doc of sources) {
    for (const pattern of patterns) {
      for (const match of doc.text.matchAll(pattern)) {
        const method = (match[1] ?? '').toUpperCase().replace('ROUTE', 'GET');
        found.add(`${method} ${match[2]} (${doc.name})`);
      }
    }
  }
  return [...found].slice(0, 60);
}

function tables(sources: AgentDocument[]): string[] {
  const found = new Set<string>();
  for (const doc of sources) {
    for (const match of doc.text.matchAll(/create\s+table\s+(?:if\s+not\s+exists\s+)?["`[]?(\w+)/gi)) {
      found.add(match[1] ?? '');
    }
  }
  return [...found].filter(Boolean).slice(0, 60);
}

function readmeSummary(sources: AgentDocument[]): { title: string | null; summary: string | null } {
  const readme = sources.find((doc) => /^readme(\.md)?$/i.test(doc.name));
  if (!readme) return { title: null, summary: null };
  const title = /^#\s+(.+)$/m.exec(readme.text)?.[1]?.trim() ?? null;
  const paragraph = readme.text
    .split(/\n\s*\n/)
    .map((block) => block.trim())
    .find(
      (block) =>
        block !== '' && !block.startsWith('#') && !block.startsWith('```') && !block.startsWith('!['),
    );
  return { title, summary: paragraph ? firstSentence(paragraph) : null };
}

export const inspectJob: Job<InspectInput, InspectOutput> = {
  name: 'inspect',
  schema: InspectOutput,
  instructions: [
    "Inspect this repository and draft the project's maps and specs from its code:",
    'capability domains with their capabilities (ids "capability:<slug>"), personas ("persona:<slug>") with journeys,',
    'screens ("screen:<slug>"), an architecture overview, a glossary, and first drafts of the product business, ux and technical layers.',
    'Mark what you could not tell from the code as open questions ("- [ ] ...?") so people can answer them.',
    'JSON: {"domains":[{"id","title","capabilities":[{"id","title","description"}]}],"personas":[{"id","title"}],"journeys":[{"id","title","persona","steps":[]}],"screens":[{"id","title","path"}],"architectureMd":"...","glossaryMd":"...","drafts":{"business":"...","ux":"...","technical":"..."}}',
  ].join('\n'),
  documents: (input) => [{ name: 'files', text: input.files.join('\n') }, ...input.sources],
  offline(input) {
    const files = input.files;
    const domainFiles = domainsOf(files);
    const domains = [...domainFiles].slice(0, 12).map(([name, list]) => ({
      id: slugify(name) || 'core',
      title: titleOf(name),
      capabilities: [...new Set(list.map((file) => (file.split('/').pop() ?? '').replace(/\.[^.]+$/, '')))]
        .filter((base) => base !== 'index' && base !== 'main' && base !== '__init__' && slugify(base) !== '')
        .slice(0, 8)
        .map((base) => ({
          id: `capability:${slugify(base)}`,
          title: titleOf(base),
          description: `Code in ${list.find((file) => file.includes(`/${base}.`) || file.startsWith(`${base}.`)) ?? name}`,
        })),
    }));
    const screens = files
      .filter((file) => SCREEN_DIR.test(file) && UI_EXT.test(file))
      .slice(0, 40)
      .map((file) => {
        const base = (file.split('/').pop() ?? file).replace(/\.[^.]+$/, '');
        const name = base === 'index' || base === 'page' ? (file.split('/').slice(-2, -1)[0] ?? base) : base;
        return { id: `screen:${slugify(name) || 'home'}`, title: titleOf(name), path: file };
      });
    const uniqueScreens = [...new Map(screens.map((screen) => [screen.id, screen])).values()];
    const api = endpoints(input.sources);
    const dbTables = tables(input.sources);
    const langs = languages(files);
    const { title, summary } = readmeSummary(input.sources);
    const product = title ?? input.projectName;
    const personas = [{ id: 'persona:user', title: 'User', description: `Someone who uses ${product}.` }];
    const journeys =
      uniqueScreens.length > 0
        ? [
            {
              id: 'journey:main',
              title: 'Main journey',
              persona: 'persona:user',
              steps: uniqueScreens.slice(0, 6).map((s) => s.id),
            },
          ]
        : [];
    const topLevel = [
      ...new Set(files.map((file) => (file.includes('/') ? `${file.split('/')[0]}/` : file))),
    ].slice(0, 30);

    const architectureMd = [
      `# Architecture of ${product}`,
      '',
      '## Languages',
      '',
      ...(langs.length > 0 ? langs.map((lang) => `- ${lang}`) : ['- none found']),
      '',
      '## Layout',
      '',
      ...topLevel.map((entry) => `- \`${entry}\``),
      '',
      '## Domains',
      '',
      ...(domains.length > 0
        ? domains.map(
            (d) => `- **${d.title}**: ${d.capabilities.map((c) => c.title).join(', ') || 'no modules yet'}`,
          )
        : ['- none found']),
      '',
      '## Interfaces',
      '',
      ...(api.length > 0 ? api.map((endpoint) => `- \`${endpoint}\``) : ['- no HTTP endpoints found']),
      '',
      '## Data',
      '',
      ...(dbTables.length > 0 ? dbTables.map((table) => `- table \`${table}\``) : ['- no tables found']),
      '',
    ].join('\n');
    const terms = [
      ...domains.map((d) => d.title),
      ...domains.flatMap((d) => d.capabilities.map((c) => c.title)),
    ];
    const glossaryMd = [
      `# Glossary of ${product}`,
      '',
      ...(terms.length > 0
        ? [...new Set(terms)].slice(0, 40).map((term) => `- **${term}**: - [ ] what does ${term} mean here?`)
        : ['- [ ] Which terms does the team use?']),
      '',
    ].join('\n');
    const business = [
      `# ${product}`,
      '',
      summary ?? `- [ ] What is ${product} for?`,
      '',
      '## Problem',
      '',
      `- [ ] Which problem does ${product} solve, and for whom?`,
      '',
      '## Users',
      '',
      '- [ ] Who are the primary users?',
      '',
      '## Capabilities',
      '',
      ...(domains.length > 0 ? domains.map((d) => `- ${d.title}`) : ['- [ ] What can users do today?']),
      '',
      '## Goals',
      '',
      '- [ ] What should the next release achieve?',
      '',
    ].join('\n');
    const ux = [
      `# ${product}: experience`,
      '',
      '## Screens',
      '',
      ...(uniqueScreens.length > 0
        ? uniqueScreens.map((s) => `- ${s.title} (\`${s.path}\`)`)
        : ['- [ ] Which screens does the product have?']),
      '',
      '## Journeys',
      '',
      '- [ ] Which journey matters most to users?',
      '',
    ].join('\n');
    const technical = architectureMd.replace(/^# Architecture of .+$/m, `# ${product}: technical overview`);
    return {
      output: {
        domains,
        personas,
        journeys,
        screens: uniqueScreens,
        architectureMd,
        glossaryMd,
        drafts: {
          business: clip(business, 200_000),
          ux: clip(ux, 200_000),
          technical: clip(technical, 200_000),
        },
      },
      narration: [
        `The repository has ${files.length} tracked file${files.length === 1 ? '' : 's'}${langs.length > 0 ? `, mostly ${langs[0]}` : ''}.`,
        `Found ${domains.length} domain${domains.length === 1 ? '' : 's'}, ${uniqueScreens.length} screen${uniqueScreens.length === 1 ? '' : 's'}, ${api.length} endpoint${api.length === 1 ? '' : 's'} and ${dbTables.length} table${dbTables.length === 1 ? '' : 's'}.`,
        'Drafting the maps and the product layers.',
      ],
    };
  },
};
