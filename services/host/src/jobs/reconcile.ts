import { z } from 'zod';
import type { AgentDocument, Job } from '../harness/types';
import { clip } from './markdown';

export interface ReconcileInput {
  branch: string;
  technicalMd: string;
  files: string[];
  sources: AgentDocument[];
}

const ReconcileOutput = z.object({
  cards: z.array(z.object({ title: z.string().min(1).max(200), body: z.string().max(4000) })).max(20),
});
export type ReconcileOutput = z.infer<typeof ReconcileOutput>;

const MAX_CARDS = 10;

/** Code references in a draft: `backticked` paths and identifiers. */
export function codeRefs(md: string): string[] {
  const refs = new Set<string>();
  for (const match of md.matchAll(/`([^`\n]{3,120})`/g)) {
    const ref = (match[1] ?? '').trim();
    if (/^[\w./-]+\.[A-Za-z0-9]+$/.test(ref) || /^[A-Za-z_][\w]*(\.[A-Za-z_]\w*)*$/.test(ref)) refs.add(ref);
  }
  return [...refs];
}

function isPath(ref: string): boolean {
  return ref.includes('/') || /\.[a-z]{1,5}$/i.test(ref);
}

export const reconcileJob: Job<ReconcileInput, ReconcileOutput> = {
  name: 'reconcile',
  schema: ReconcileOutput,
  instructions: [
    "Compare the code on the feature's branch with its technical layer.",
    'Raise one card per deviation: something the spec names that the code lacks, or code that contradicts the spec.',
    'JSON: {"cards":[{"title":"...","body":"..."}]}',
  ].join('\n'),
  documents: (input) => [
    { name: 'technical.md', text: input.technicalMd },
    { name: `files on ${input.branch}`, text: input.files.join('\n') },
    ...input.sources,
  ],
  offline(input) {
    const refs = codeRefs(input.technicalMd);
    const text = input.sources.map((doc) => doc.text).join('\n');
    const missing = refs.filter((ref) =>
      isPath(ref)
        ? !input.files.some((file) => file === ref || file.endsWith(`/${ref}`))
        : !new RegExp(`\\b${ref.replace(/\./g, '\\.')}\\b`).test(text),
    );
    const cards = missing.slice(0, MAX_CARDS).map((ref) => ({
      title: clip(`\`${ref}\` is in the spec but not in the code on ${input.branch}`, 200),
      body: `The technical layer names \`${ref}\`, which the code on ${input.branch} does not contain. Either build it or change the spec.`,
    }));
    return {
      output: { cards },
      narration: [
        `The technical layer names ${refs.length} code reference${refs.length === 1 ? '' : 's'}.`,
        missing.length > 0
          ? `${missing.length} of them are missing on ${input.branch}.`
          : `All of them exist on ${input.branch}.`,
      ],
    };
  },
};
