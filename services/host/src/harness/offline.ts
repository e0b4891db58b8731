import type { Emit } from '../runs/events';
import type { AgentResult, AgentTask, Harness } from './types';
import { documentHashes, estimateUsage } from './usage';

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Works without a model: each job computes its answer from the documents it
 * is given, and the harness reports it the way a model run would, reading
 * each document, thinking aloud, and billing realistic usage.
 */
export function offlineHarness(stepMs = Number(process.env.TARVIX_OFFLINE_STEP_MS ?? 40)): Harness {
  return {
    name: 'offline',
    async run<I, O>(task: AgentTask<I, O>, emit: Emit): Promise<AgentResult<O>> {
      const documents = [...task.context, ...task.job.documents(task.input)];
      emit({
        type: 'status',
        text: `Reading ${documents.length} document${documents.length === 1 ? '' : 's'}`,
      });
      for (const doc of documents) {
        await sleep(stepMs);
        emit({ type: 'tool', title: `Read ${doc.name}` });
      }
      emit({ type: 'status', text: 'Thinking' });
      const { output, narration } = task.job.offline(task.input);
      for (const line of narration) {
        await sleep(stepMs);
        emit({ type: 'text', text: `${line}\n` });
      }
      const parsed = task.job.schema.parse(output);
      const outputChars = JSON.stringify(parsed).length + narration.join('\n').length;
      return {
        output: parsed,
        usage: estimateUsage(task.model, task.job.instructions, documents, task.seen, outputChars),
        seen: documentHashes(documents),
      };
    },
  };
}
