import type { LayerKind, Role } from '@tarvix/client/model';
import { z } from 'zod';
import type { AgentDocument, Job } from '../harness/types';
import { clip, hasHeading, openPoints } from './markdown';

export interface ShapeInput {
  nodeTitle: string;
  layerKind: LayerKind;
  draftMd: string;
  upper: AgentDocument[];
  existingTitles: string[];
}

const CardOut = z.object({
  title: z.string().min(1).max(200),
  body: z.string().max(4000),
  suggestedAssigneeRole: z.enum(['po', 'designer', 'architect', 'dev']).nullable(),
});
const ShapeOutput = z.object({ cards: z.array(CardOut).max(20) });
export type ShapeOutput = z.infer<typeof ShapeOutput>;

export const MAX_SHAPE_CARDS = 5;

export const SECTIONS: Record<LayerKind, string[]> = {
  business: ['Problem', 'Users', 'Goals', 'Scope', 'Success metrics'],
  ux: ['Journeys', 'Screens', 'States', 'Accessibility'],
  technical: ['Architecture', 'Data model', 'Interfaces', 'Risks'],
};

export const ROLE_FOR: Record<LayerKind, Role> = { business: 'po', ux: 'designer', technical: 'architect' };

function asQuestion(text: string): string {
  return clip(text.endsWith('?') ? text : `What do we decide for "${text.replace(/[.:;]$/, '')}"?`, 200);
}

export const shapeJob: Job<ShapeInput, ShapeOutput> = {
  name: 'shape_layer',
  schema: ShapeOutput,
  instructions: [
    'You shape one layer of a product design. Read the layer draft and the signed-off layers above it.',
    `Raise at most ${MAX_SHAPE_CARDS} of the most important open questions as cards, each for the role best placed to answer.`,
    'Do not repeat questions already raised (listed in "existing cards").',
    'JSON: {"cards":[{"title":"question, at most 200 characters","body":"context","suggestedAssigneeRole":"po|designer|architect|dev|null"}]}',
  ].join('\n'),
  documents: (input) => [
    { name: `${input.layerKind}.md`, text: input.draftMd },
    ...input.upper,
    { name: 'existing cards', text: input.existingTitles.join('\n') },
  ],
  offline(input) {
    const taken = new Set(input.existingTitles.map((title) => title.toLowerCase()));
    const role = ROLE_FOR[input.layerKind];
    const cards: ShapeOutput['cards'] = [];
    const add = (title: string, body: string) => {
      if (cards.length >= MAX_SHAPE_CARDS || taken.has(title.toLowerCase())) return;
      taken.add(title.toLowerCase());
      cards.push({ title, body: clip(body, 4000), suggestedAssigneeRole: role });
    };
    const points = openPoints(input.draftMd);
    for (const point of points) {
      add(
        asQuestion(point.text),
        `${point.heading ? `Under "${point.heading}":` : 'In the draft:'}\n\n> ${point.line.trim()}`,
      );
    }
    const missing = SECTIONS[input.layerKind].filter((section) => !hasHeading(input.draftMd, section));
    for (const section of missing) {
      add(
        `What belongs under "${section}" for ${input.nodeTitle}?`,
        `The ${input.layerKind} draft has no "${section}" section yet.`,
      );
    }
    const narration = [
      `The ${input.layerKind} draft of ${input.nodeTitle} has ${points.length} open point${points.length === 1 ? '' : 's'}.`,
      missing.length > 0 ? `It has no section for: ${missing.join(', ')}.` : 'Every usual section is there.',
      cards.length > 0
        ? `Raising ${cards.length} question${cards.length === 1 ? '' : 's'}.`
        : 'Nothing new to ask: the open questions are already on cards.',
    ];
    return { output: { cards }, narration };
  },
};
