import { useAgentModel } from '@tarvix/client/cache';
import { AGENT_MODEL_LABELS, AGENT_MODELS, type AgentModel, writeAgentModel } from '@tarvix/client/model';
import { Select } from '../ui';

const OPTIONS = AGENT_MODELS.map((value) => ({ value, label: AGENT_MODEL_LABELS[value] }));

/** The one stored agent model choice; every picker on screen follows a change at once. */
export function ModelPicker({ className }: { className?: string }) {
  const model = useAgentModel();
  return (
    <Select<AgentModel>
      aria-label="Agent model"
      value={model}
      onValueChange={writeAgentModel}
      options={OPTIONS}
      className={className ?? 'h-7 px-2 text-xs'}
    />
  );
}
