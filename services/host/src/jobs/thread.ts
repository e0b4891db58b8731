import type { LayerKind } from '@tarvix/client/model';
import { z } from 'zod';
import type { Job } from '../harness/types';
import { appendToSection, clip, firstSentence, keywords } from './markdown';

export interface ThreadInput {
  nodeTitle: string;
  layerKind: LayerKind;
  draftMd: string;
  messages: { fromAgent: boolean; body: string }[];
  resolve: boolean;
}

const ThreadOutput = z.object({
  reply: z.string().min(1).max(8000),
  proposedMd: z.string().max(200_000).nullable(),
});
export type ThreadOutput = z.infer<typeof ThreadOutput>;

const MENTION = /(^|[^\w@])@(agent|business-agent|ux-agent|technical-agent)\b/gi;

export const threadJob: Job<ThreadInput, ThreadOutput> = {
  name: 'thread_reply',
  schema: ThreadOutput,
  instructions: [
    'You are the agent of one layer of a product design, replying in a discussion thread.',
    'Answer the latest question from the layer draft; say plainly when the draft does not cover it.',
    'When asked to resolve, also write the complete new draft that settles the discussion (a diff proposal); otherwise proposedMd is null.',
    'JSON: {"reply":"Markdown reply","proposedMd":"complete new draft or null"}',
  ].join('\n'),
  documents: (input) => [
    { name: `${input.layerKind}.md`, text: input.draftMd },
    {
      name: 'thread',
      text: input.messages.map((m) => `${m.fromAgent ? 'agent' : 'member'}: ${m.body}`).join('\n\n'),
    },
  ],
  offline(input) {
    const people = input.messages.filter((message) => !message.fromAgent);
    const question = (people.at(-1)?.body ?? '').replace(MENTION, '$1').trim();
    const wanted = keywords(question);
    const scored = input.draftMd
      .split('\n')
      .filter((line) => line.trim() !== '' && !line.startsWith('#'))
      .map((line) => ({
        line: line.trim(),
        score: [...keywords(line)].filter((word) => wanted.has(word)).length,
      }))
      .filter((entry) => entry.score > 0)
      .sort((a, b) => b.score - a.score)
      .slice(0, 3);
    const where = `**${input.nodeTitle} · ${input.layerKind}**`;
    if (input.resolve) {
      const points = [...new Set(people.map((message) => firstSentence(message.body.replace(MENTION, '$1'))))]
        .filter((point) => point.length > 0)
        .map((point) => `- ${point.charAt(0).toUpperCase()}${point.slice(1)}`);
      const proposedMd = appendToSection(input.draftMd, 'From the discussion', points);
      return {
        output: {
          reply: `I proposed a change to the ${input.layerKind} draft of ${input.nodeTitle} that records ${points.length} point${points.length === 1 ? '' : 's'} from this discussion, and resolved the thread.`,
          proposedMd,
        },
        narration: [`Summarising ${people.length} message${people.length === 1 ? '' : 's'} into the draft.`],
      };
    }
    const reply =
      scored.length > 0
        ? `On ${where}, the draft says:\n\n${scored.map((entry) => `> ${clip(entry.line, 400)}`).join('\n>\n')}\n\nIf that does not settle "${clip(question, 160)}", say what is missing and I can resolve this thread into a proposal.`
        : `The ${input.layerKind} draft of ${input.nodeTitle} does not cover "${clip(question, 160)}" yet. Resolve this thread into a diff proposal and I will add it to the draft.`;
    return {
      output: { reply, proposedMd: null },
      narration: [
        scored.length > 0
          ? `Found ${scored.length} passage${scored.length === 1 ? '' : 's'} of the draft on the question.`
          : 'The draft says nothing on the question.',
      ],
    };
  },
};
