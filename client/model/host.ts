import { z } from 'zod';
import { EntityKind } from './enums';
import { Impact } from './impact';

// Replies of the local host, as far as the UI reads them; extra fields are kept.

export const RunStarted = z.looseObject({ id: z.string() });
export type RunStarted = z.infer<typeof RunStarted>;

export const SessionOpened = z.looseObject({ autoApplyRunId: z.string().nullable().optional() });
export type SessionOpened = z.infer<typeof SessionOpened>;

export const ReconcileRefsReply = z.looseObject({
  entities: z.number(),
  updated: z.array(z.looseObject({ ids: z.array(z.string()) })),
  cards: z.array(z.unknown()),
});
export type ReconcileRefsReply = z.infer<typeof ReconcileRefsReply>;

export const ImpactReply = z.looseObject({
  impact: Impact,
  source: z.unknown().optional(),
  indexed: z.unknown().optional(),
  resolved: z.unknown().optional(),
  suggestions: z.unknown().optional(),
});
export type ImpactReply = z.infer<typeof ImpactReply>;

export const MapReply = z.looseObject({
  domains: z.array(z.unknown()),
  unmapped: z.array(z.unknown()),
  features: z.array(z.unknown()),
  journeys: z.looseObject({ personas: z.array(z.unknown()), journeys: z.array(z.unknown()) }),
  screens: z.array(z.unknown()),
});
export type MapReply = z.infer<typeof MapReply>;

export const BriefReply = z.looseObject({ markdown: z.string() });
export type BriefReply = z.infer<typeof BriefReply>;

export const PublishReply = z.looseObject({
  commit: z.string(),
  branch: z.string(),
  pushed: z.boolean(),
  pushError: z.string().nullable().optional(),
});
export type PublishReply = z.infer<typeof PublishReply>;

export const LinkReply = z.looseObject({ imported: z.unknown() });
export type LinkReply = z.infer<typeof LinkReply>;

export const SETUP_CHECK_STATUSES = ['ok', 'todo', 'waiting'] as const;
export const SetupCheck = z.looseObject({
  id: z.string(),
  status: z.enum(SETUP_CHECK_STATUSES),
  detail: z.string(),
});
export type SetupCheck = z.infer<typeof SetupCheck>;

export const SetupReply = z.looseObject({
  platform: z.string(),
  claudeLoginCommand: z.string(),
  checks: z.array(SetupCheck),
});
export type SetupReply = z.infer<typeof SetupReply>;

export const RepoStatus = z.looseObject({
  branch: z.string().nullable().optional(),
  dirty: z.array(z.string()),
  ahead: z.number(),
  behind: z.number(),
  remote: z.string().nullable().optional(),
  tarvixDirty: z.array(z.string()),
});
export type RepoStatus = z.infer<typeof RepoStatus>;

export const RepoReply = z.looseObject({
  configured: z.boolean(),
  repoPath: z.string().nullable().optional(),
  status: RepoStatus.nullable().optional(),
});
export type RepoReply = z.infer<typeof RepoReply>;

export const BranchInfo = z.looseObject({
  name: z.string(),
  subject: z.string(),
  ahead: z.number(),
  behind: z.number(),
  date: z.string(),
});
export type BranchInfo = z.infer<typeof BranchInfo>;

export const BranchesReply = z.looseObject({ base: z.string(), branches: z.array(BranchInfo) });
export type BranchesReply = z.infer<typeof BranchesReply>;

export const BranchDiffReply = z.looseObject({ diff: z.string() });
export type BranchDiffReply = z.infer<typeof BranchDiffReply>;

export const MergeReply = z.looseObject({ pushed: z.boolean(), pushError: z.string().nullable().optional() });
export type MergeReply = z.infer<typeof MergeReply>;

export const Entity = z.looseObject({
  id: z.string(),
  kind: EntityKind,
  key: z.string(),
  title: z.string(),
  path: z.string().nullable().optional(),
  line: z.number().nullable().optional(),
  refs: z.unknown().optional(),
  source: z.string(),
  detail: z.unknown().optional(),
});
export type Entity = z.infer<typeof Entity>;

export const EntitiesReply = z.looseObject({
  entities: z.array(Entity),
  counts: z.record(z.string(), z.number()),
  builtAt: z.string().nullable().optional(),
});
export type EntitiesReply = z.infer<typeof EntitiesReply>;

export const EntityDetailReply = z.looseObject({
  entity: Entity,
  features: z.array(z.looseObject({ feature: z.string(), state: z.string().optional() })),
  refs: z.array(z.looseObject({ path: z.string(), line: z.number(), text: z.string() })),
  snippet: z.looseObject({ startLine: z.number(), text: z.string() }).nullable().optional(),
});
export type EntityDetailReply = z.infer<typeof EntityDetailReply>;

export const PrototypeReply = z.looseObject({ kind: z.string(), content: z.string() });
export type PrototypeReply = z.infer<typeof PrototypeReply>;

export const BundleCheckReply = z.looseObject({ ready: z.boolean(), notes: z.unknown().optional() });
export type BundleCheckReply = z.infer<typeof BundleCheckReply>;

/** Ok replies that carry nothing the UI reads. */
export const Ok = z.unknown();
