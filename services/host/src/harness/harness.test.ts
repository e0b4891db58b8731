import { describe, expect, it } from 'vitest';
import { extractJson, parseStreamLine } from './stream';
import { documentHashes, estimateUsage } from './usage';

describe('stream-json', () => {
  it('turns text and tool use into events and ignores what it does not know', () => {
    const line = JSON.stringify({
      type: 'assistant',
      message: {
        content: [
          { type: 'text', text: 'Looking.' },
          { type: 'tool_use', name: 'Read', input: { file_path: 'src/a.ts' } },
          { type: 'thinking', thinking: '...' },
        ],
      },
    });
    expect(parseStreamLine(line)).toEqual([
      { event: { type: 'text', text: 'Looking.' } },
      { event: { type: 'tool', title: 'Read src/a.ts' } },
    ]);
    expect(parseStreamLine('{"type":"user","message":{}}')).toEqual([]);
    expect(parseStreamLine('not json')).toEqual([]);
  });

  it('reads the JSON answer from a fence, from bare braces, or refuses', () => {
    expect(extractJson('Here:\n```json\n{"a":1}\n```\nand ```json\n{"a":2}\n```')).toEqual({ a: 2 });
    expect(extractJson('The answer is {"b": [1]} as asked.')).toEqual({ b: [1] });
    expect(() => extractJson('no answer')).toThrow('the agent gave no JSON answer');
  });
});

describe('estimated usage', () => {
  const docs = [
    { name: 'business.md', text: 'x'.repeat(4000) },
    { name: 'ux.md', text: 'y'.repeat(2000) },
  ];

  it('bills a cold prompt as cache writes and a warm one as cache reads of what it has seen', () => {
    const cold = estimateUsage('sonnet', 'do it', docs, {}, 400);
    expect(cold).toMatchObject({ input: 2, output: 100, cacheRead: 0, promptChars: 6005, deltaChars: 6005 });
    expect(cold.cacheWrite).toBe(1500 + 2400);

    const seen = { ...documentHashes(docs), 'ux.md': 'changed' };
    const warm = estimateUsage('sonnet', 'do it', docs, seen, 400);
    expect(warm).toMatchObject({ cacheRead: 1000 + 2400, cacheWrite: 500, deltaChars: 2005 });
    expect(warm.costUsd).toBeLessThan(cold.costUsd ?? 0);
  });
});
