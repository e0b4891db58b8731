import type { LayerKind } from '@tarvix/client/model';
import { z } from 'zod';
import type { Job } from '../harness/types';
import { appendToSection, clip } from './markdown';

export interface AnsweredCard {
  id: string;
  title: string;
  body: string;
  answers: string[];
}

export interface ApplyInput {
  layerKind: LayerKind;
  draftMd: string;
  cards: AnsweredCard[];
}

const ApplyOutput = z.object({ proposedMd: z.string().max(200_000), rationale: z.string().max(4000) });
export type ApplyOutput = z.infer<typeof ApplyOutput>;

/** The draft line a card quoted, when it still stands in the draft. */
function quotedLine(card: AnsweredCard, draft: string): string | null {
  const lines = draft.split('\n');
  for (const quoted of card.body.split('\n')) {
    if (!quoted.startsWith('> ')) continue;
    const wanted = quoted.slice(2);
    const found = lines.find((line) => line.trim() === wanted.trim());
    if (found !== undefined) return found;
  }
  return null;
}

export const applyJob: Job<ApplyInput, ApplyOutput> = {
  name: 'apply_answers',
  schema: ApplyOutput,
  instructions: [
    'You apply answered question cards to a layer draft.',
    'Work each answer into the draft where its question came from; record decisions that have no place yet under "## Decisions".',
    'Keep everything else in the draft unchanged.',
    'JSON: {"proposedMd":"the complete new draft","rationale":"one paragraph"}',
  ].join('\n'),
  documents: (input) => [
    { name: `${input.layerKind}.md`, text: input.draftMd },
    {
      name: 'answered cards',
      text: input.cards
        .map((card) => `## ${card.title}\n${card.body}\n\nAnswers:\n${card.answers.join('\n')}`)
        .join('\n\n'),
    },
  ],
  offline(input) {
    let draft = input.draftMd;
    const decisions: string[] = [];
    const narration: string[] = [];
    for (const card of input.cards) {
      const answer = card.answers.map((text) => text.replace(/\s+/g, ' ').trim()).join(' / ');
      const line = quotedLine(card, draft);
      if (line !== null) {
        const resolved = /^\s*[-*+]\s+\[ \]/.test(line)
          ? `${line.replace('[ ]', '[x]')} — ${answer}`
          : `${line} → ${answer}`;
        draft = draft.replace(line, resolved);
        narration.push(`Answered "${card.title}" where it was asked.`);
      } else {
        decisions.push(`- **${card.title}** ${answer}`);
        narration.push(`Recorded "${card.title}" as a decision.`);
      }
    }
    if (decisions.length > 0) draft = appendToSection(draft, 'Decisions', decisions);
    const rationale = clip(
      `Applies the answers to ${input.cards.length} card${input.cards.length === 1 ? '' : 's'}: ${input.cards
        .map((card) => card.title)
        .join('; ')}`,
      4000,
    );
    return { output: { proposedMd: draft, rationale }, narration };
  },
};
