import type { LayerKind } from '@tarvix/client/model';
import { z } from 'zod';
import type { Job } from '../harness/types';
import { clip, firstSentence } from './markdown';

export interface PackInput {
  nodeTitle: string;
  layerKind: LayerKind;
  drafts: { kind: LayerKind; state: string; md: string }[];
  openCards: string[];
}

const PackOutput = z.object({ briefing: z.string().min(1).max(40_000) });
export type PackOutput = z.infer<typeof PackOutput>;

/** The outline of a draft: each heading with the first sentence under it. */
export function outline(md: string): string[] {
  const out: string[] = [];
  let pending: string | null = null;
  for (const line of md.split('\n')) {
    const head = /^(#{1,6})\s+(.+)$/.exec(line);
    if (head?.[2]) {
      if (pending) out.push(`- ${pending}`);
      pending = head[2].trim();
    } else if (pending && line.trim() !== '') {
      out.push(`- ${pending}: ${firstSentence(line.replace(/^\s*[-*+]\s+(\[[ xX]\]\s+)?/, ''))}`);
      pending = null;
    }
  }
  if (pending) out.push(`- ${pending}`);
  return out;
}

export const packJob: Job<PackInput, PackOutput> = {
  name: 'build_pack',
  schema: PackOutput,
  instructions: [
    'Write a briefing for this layer: what a fresh agent session needs to continue the work cheaply.',
    'Summarise each layer draft by its sections, the decisions taken and the open questions. At most 40,000 characters.',
    'JSON: {"briefing":"Markdown"}',
  ].join('\n'),
  documents: (input) => [
    ...input.drafts.map((draft) => ({ name: `${draft.kind}.md`, text: draft.md })),
    { name: 'open cards', text: input.openCards.join('\n') },
  ],
  offline(input) {
    const parts = [`# Briefing: ${input.nodeTitle} · ${input.layerKind}`, ''];
    for (const draft of input.drafts) {
      parts.push(`## ${draft.kind} (${draft.state.replace('_', ' ')})`, '');
      const lines = outline(draft.md);
      parts.push(
        ...(lines.length > 0 ? lines : [draft.md.trim() ? `- ${firstSentence(draft.md)}` : '- (empty)']),
        '',
      );
    }
    parts.push(
      '## Open questions',
      '',
      ...(input.openCards.length > 0 ? input.openCards.map((t) => `- ${t}`) : ['- none']),
    );
    const briefing = clip(parts.join('\n'), 40_000);
    return {
      output: { briefing },
      narration: [
        `Condensed ${input.drafts.length} draft${input.drafts.length === 1 ? '' : 's'} into a briefing.`,
      ],
    };
  },
};
