import { z } from 'zod';

// Every list below is in the order the UI shows it; for layers the order runs
// from the upper layer to the lower.

export const ROLES = ['po', 'designer', 'architect', 'dev'] as const;
export const Role = z.enum(ROLES);
export type Role = z.infer<typeof Role>;
/** Labels of the members dialog; elsewhere roles show as their bare value. */
export const ROLE_LABELS: Record<Role, string> = {
  po: 'PO',
  designer: 'Designer',
  architect: 'Architect',
  dev: 'Dev',
};

export const NODE_KINDS = ['product', 'epic', 'feature'] as const;
export const NodeKind = z.enum(NODE_KINDS);
export type NodeKind = z.infer<typeof NodeKind>;

/** A status moves only one step forward in this order. */
export const NODE_STATUSES = ['shaping', 'ready', 'building', 'shipped'] as const;
export const NodeStatus = z.enum(NODE_STATUSES);
export type NodeStatus = z.infer<typeof NodeStatus>;

export const LAYER_KINDS = ['business', 'ux', 'technical'] as const;
export const LayerKind = z.enum(LAYER_KINDS);
export type LayerKind = z.infer<typeof LayerKind>;

export const LAYER_STATES = ['draft', 'needs_revisit', 'signed_off'] as const;
export const LayerState = z.enum(LAYER_STATES);
export type LayerState = z.infer<typeof LayerState>;
export const LAYER_STATE_LABELS: Record<LayerState, string> = {
  draft: 'draft',
  needs_revisit: 'needs revisit',
  signed_off: 'signed off',
};

export const CARD_STATUSES = ['open', 'answered', 'applied', 'dismissed'] as const;
export const CardStatus = z.enum(CARD_STATUSES);
export type CardStatus = z.infer<typeof CardStatus>;

export const PROPOSAL_STATUSES = ['pending', 'accepted', 'rejected', 'superseded'] as const;
export const ProposalStatus = z.enum(PROPOSAL_STATUSES);
export type ProposalStatus = z.infer<typeof ProposalStatus>;

export const RUN_KINDS = [
  'shape_layer',
  'apply_answers',
  'thread_reply',
  'reconcile',
  'compose_brief',
  'build_pack',
  'inspect',
] as const;
export const RunKind = z.enum(RUN_KINDS);
export type RunKind = z.infer<typeof RunKind>;
export const RUN_KIND_LABELS: Record<RunKind, string> = {
  shape_layer: 'Shape',
  apply_answers: 'Apply answers',
  thread_reply: 'Thread reply',
  reconcile: 'Reconcile',
  compose_brief: 'Compose brief',
  build_pack: 'Build pack',
  inspect: 'Inspect repository',
};

export const RUN_STATUSES = ['running', 'succeeded', 'failed', 'cancelled'] as const;
export const RunStatus = z.enum(RUN_STATUSES);
export type RunStatus = z.infer<typeof RunStatus>;

export const SESSION_STATUSES = ['live', 'compacted', 'expired', 'closed'] as const;
export const SessionStatus = z.enum(SESSION_STATUSES);
export type SessionStatus = z.infer<typeof SessionStatus>;

export const THREAD_TARGET_TYPES = ['node', 'layer', 'card', 'artefact'] as const;
export const ThreadTargetType = z.enum(THREAD_TARGET_TYPES);
export type ThreadTargetType = z.infer<typeof ThreadTargetType>;

export const AGENT_MODELS = ['sonnet', 'opus', 'haiku'] as const;
export const AgentModel = z.enum(AGENT_MODELS);
export type AgentModel = z.infer<typeof AgentModel>;
export const DEFAULT_AGENT_MODEL: AgentModel = 'sonnet';
export const AGENT_MODEL_LABELS: Record<AgentModel, string> = {
  sonnet: 'Sonnet',
  opus: 'Opus',
  haiku: 'Haiku',
};

export const SPEC_ENTITY_KINDS = ['feature', 'epic', 'capability', 'persona', 'screen'] as const;
export const CODE_ENTITY_KINDS = ['table', 'component', 'endpoint', 'module'] as const;
export const ENTITY_KINDS = [...SPEC_ENTITY_KINDS, ...CODE_ENTITY_KINDS] as const;
export const EntityKind = z.enum(ENTITY_KINDS);
export type EntityKind = z.infer<typeof EntityKind>;

export const IMPACT_STATES = ['existing', 'planned'] as const;
export const ImpactState = z.enum(IMPACT_STATES);
export type ImpactState = z.infer<typeof ImpactState>;
