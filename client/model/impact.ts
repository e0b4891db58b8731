import { z } from 'zod';
import { ImpactState, LayerKind, NodeStatus } from './enums';
import { TypedId } from './formats';

// The three loose records keep fields they do not list, so documents written
// by newer tools survive a round trip through this model.

export const ImpactItem = z.looseObject({
  id: TypedId,
  state: ImpactState.optional(),
  /** The UI offers `adds`, `extends`, `changes`, `removes` for capabilities. */
  change: z.string().optional(),
  /** The UI offers `depends-on`, `blocks`, `related` for features. */
  relation: z.string().optional(),
});
export type ImpactItem = z.infer<typeof ImpactItem>;

export const IMPACT_SECTIONS = ['capabilities', 'screens', 'entities', 'features'] as const;
export type ImpactSection = (typeof IMPACT_SECTIONS)[number];

export const Impact = z.object({
  capabilities: z.array(ImpactItem).default([]),
  screens: z.array(ImpactItem).default([]),
  entities: z.array(ImpactItem).default([]),
  features: z.array(ImpactItem).default([]),
});
export type Impact = z.infer<typeof Impact>;

export const FeatureRecord = z.looseObject({
  id: z.string(),
  title: z.string(),
  epic: z.string().optional(),
  status: NodeStatus,
  branch: z.string().optional(),
  owners: z.partialRecord(LayerKind, z.string()).optional(),
});
export type FeatureRecord = z.infer<typeof FeatureRecord>;

export const EpicRecord = z.looseObject({
  id: z.string(),
  title: z.string(),
  status: NodeStatus,
  base_branch: z.string().optional(),
  features: z.array(z.string()).default([]),
});
export type EpicRecord = z.infer<typeof EpicRecord>;
