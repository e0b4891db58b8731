import { createHash } from 'node:crypto';
import type { AgentModel } from '@tarvix/client/model';
import type { AgentDocument, Usage } from './types';

/** Dollars per million tokens: input, output, cache write, cache read. */
const PRICES: Record<AgentModel, [number, number, number, number]> = {
  sonnet: [3, 15, 3.75, 0.3],
  opus: [15, 75, 18.75, 1.5],
  haiku: [0.8, 4, 1, 0.08],
};

/** The fixed system prompt and tool definitions every run sends first. */
const SYSTEM_TOKENS = 2400;

export function tokens(chars: number): number {
  return Math.ceil(chars / 4);
}

export function hashText(text: string): string {
  return createHash('sha256').update(text).digest('hex').slice(0, 16);
}

export function documentHashes(documents: AgentDocument[]): Record<string, string> {
  return Object.fromEntries(documents.map((doc) => [doc.name, hashText(doc.text)]));
}

export function cost(model: AgentModel, usage: Omit<Usage, 'costUsd'>): number {
  const [input, output, write, read] = PRICES[model];
  const dollars =
    (usage.input * input + usage.output * output + usage.cacheWrite * write + usage.cacheRead * read) /
    1_000_000;
  return Math.round(dollars * 1_000_000) / 1_000_000;
}

/**
 * What a prompt-cached model would bill for this prompt: documents the warm
 * session has read with the same content come from the cache, the rest is
 * written to it; the instructions are uncached input.
 */
export function estimateUsage(
  model: AgentModel,
  instructions: string,
  documents: AgentDocument[],
  seen: Record<string, string>,
  outputChars: number,
): Usage {
  const warm = Object.keys(seen).length > 0;
  let cachedChars = 0;
  let deltaChars = instructions.length;
  for (const doc of documents) {
    if (seen[doc.name] === hashText(doc.text)) cachedChars += doc.text.length;
    else deltaChars += doc.text.length;
  }
  const base = {
    input: tokens(instructions.length),
    output: tokens(outputChars),
    cacheRead: tokens(cachedChars) + (warm ? SYSTEM_TOKENS : 0),
    cacheWrite: tokens(deltaChars - instructions.length) + (warm ? 0 : SYSTEM_TOKENS),
    promptChars: instructions.length + documents.reduce((sum, doc) => sum + doc.text.length, 0),
    deltaChars,
  };
  return { ...base, costUsd: cost(model, base) };
}
