import { z } from 'zod';
import type { RunEvent } from '../runs/events';

// The agent program's stream-json output: one JSON object per line.

const ContentBlock = z.looseObject({
  type: z.string(),
  text: z.string().optional(),
  name: z.string().optional(),
  input: z.record(z.string(), z.unknown()).optional(),
});

const AssistantLine = z.looseObject({
  type: z.literal('assistant'),
  message: z.looseObject({ content: z.array(ContentBlock) }),
});

const ResultLine = z.looseObject({
  type: z.literal('result'),
  subtype: z.string(),
  is_error: z.boolean().optional(),
  result: z.string().optional(),
  session_id: z.string().optional(),
  total_cost_usd: z.number().optional(),
  usage: z
    .looseObject({
      input_tokens: z.number().optional(),
      output_tokens: z.number().optional(),
      cache_read_input_tokens: z.number().optional(),
      cache_creation_input_tokens: z.number().optional(),
    })
    .optional(),
});

export interface StreamResult {
  ok: boolean;
  text: string;
  sessionId: string | null;
  costUsd: number | null;
  usage: { input: number; output: number; cacheRead: number; cacheWrite: number };
}

export type StreamItem = { event: Exclude<RunEvent, { type: 'done' }> } | { result: StreamResult };

function toolTitle(name: string, input: Record<string, unknown> | undefined): string {
  const text = (key: string) => (typeof input?.[key] === 'string' ? (input[key] as string) : null);
  const target = text('file_path') ?? text('pattern') ?? text('command') ?? text('url') ?? text('path');
  const within = text('pattern') && text('path') ? ` in ${text('path')}` : '';
  return target ? `${name} ${target}${within}` : name;
}

/** Reads one line of stream-json; lines it has no use for give nothing. */
export function parseStreamLine(line: string): StreamItem[] {
  if (line.trim() === '') return [];
  let json: unknown;
  try {
    json = JSON.parse(line);
  } catch {
    return [];
  }
  const assistant = AssistantLine.safeParse(json);
  if (assistant.success) {
    const items: StreamItem[] = [];
    for (const block of assistant.data.message.content) {
      if (block.type === 'text' && block.text) items.push({ event: { type: 'text', text: block.text } });
      else if (block.type === 'tool_use' && block.name) {
        items.push({ event: { type: 'tool', title: toolTitle(block.name, block.input) } });
      }
    }
    return items;
  }
  const result = ResultLine.safeParse(json);
  if (!result.success) return [];
  const value = result.data;
  const usage = value.usage ?? {};
  return [
    {
      result: {
        ok: value.subtype === 'success' && value.is_error !== true,
        text: value.result ?? '',
        sessionId: value.session_id ?? null,
        costUsd: value.total_cost_usd ?? null,
        usage: {
          input: usage.input_tokens ?? 0,
          output: usage.output_tokens ?? 0,
          cacheRead: usage.cache_read_input_tokens ?? 0,
          cacheWrite: usage.cache_creation_input_tokens ?? 0,
        },
      },
    },
  ];
}

/** The JSON answer in a model's final text: its last fenced json block, else its outermost braces. */
export function extractJson(text: string): unknown {
  const fences = [...text.matchAll(/```(?:json)?\s*\n([\s\S]*?)```/g)];
  const candidates = [fences.at(-1)?.[1], text.slice(text.indexOf('{'), text.lastIndexOf('}') + 1)];
  for (const candidate of candidates) {
    if (!candidate) continue;
    try {
      return JSON.parse(candidate);
    } catch {
      // try the next form
    }
  }
  throw new Error('the agent gave no JSON answer');
}
