import { z } from 'zod';
import {
  CardStatus,
  LayerKind,
  LayerState,
  NodeKind,
  NodeStatus,
  Role,
  RunKind,
  RunStatus,
  SessionStatus,
  ThreadTargetType,
} from './enums';
import { Usage } from './requests';

// Records returned by the cloud server, as far as the UI reads them. Replies
// may carry more fields than listed; they are kept, not refused.

const Timestamp = z.string();

export const Me = z.looseObject({
  id: z.string(),
  /** The empty string until the user has chosen a name. */
  name: z.string(),
  isAdmin: z.boolean(),
  tenant: z.looseObject({ name: z.string(), domain: z.string() }),
});
export type Me = z.infer<typeof Me>;

export const ProjectSummary = z.looseObject({
  id: z.string(),
  name: z.string(),
  roles: z.array(Role),
  isAdmin: z.boolean(),
});
export type ProjectSummary = z.infer<typeof ProjectSummary>;

export const OtherProject = z.looseObject({ id: z.string(), name: z.string() });
export type OtherProject = z.infer<typeof OtherProject>;

export const Member = z.looseObject({
  id: z.string(),
  name: z.string(),
  email: z.string(),
  roles: z.array(Role),
  isAdmin: z.boolean(),
  invited: z.boolean(),
});
export type Member = z.infer<typeof Member>;

export const Project = z.looseObject({
  id: z.string().optional(),
  name: z.string(),
  members: z.array(Member),
});
export type Project = z.infer<typeof Project>;

export const MemberAdded = z.looseObject({
  invited: z.boolean(),
  email: z.string(),
  name: z.string(),
});
export type MemberAdded = z.infer<typeof MemberAdded>;

export const User = z.looseObject({
  id: z.string(),
  name: z.string(),
  email: z.string(),
  isAdmin: z.boolean(),
  invited: z.boolean(),
  disabled: z.boolean(),
});
export type User = z.infer<typeof User>;

export const UserInvited = z.looseObject({ email: z.string() });
export type UserInvited = z.infer<typeof UserInvited>;

export const Colleague = z.looseObject({ id: z.string(), name: z.string(), email: z.string() });
export type Colleague = z.infer<typeof Colleague>;

export const Created = z.looseObject({ id: z.string() });
export type Created = z.infer<typeof Created>;

export const NodeLayer = z.looseObject({ id: z.string(), kind: LayerKind, state: LayerState });
export type NodeLayer = z.infer<typeof NodeLayer>;

export const Node = z.looseObject({
  id: z.string(),
  projectId: z.string(),
  /** Null for the project's product node. */
  parentId: z.string().nullable(),
  kind: NodeKind,
  slug: z.string(),
  title: z.string(),
  status: NodeStatus,
  branch: z.string().nullable(),
  layers: z.array(NodeLayer),
});
export type Node = z.infer<typeof Node>;

export const Layer = z.looseObject({
  id: z.string(),
  kind: LayerKind,
  state: LayerState,
  ownerId: z.string().nullable(),
  draftMd: z.string(),
  draftHash: z.string(),
  signedOffCommit: z.string().nullable(),
  /** Sign-off blocker codes standing now; unknown codes are kept and count as hard. */
  blocks: z.array(z.string()),
});
export type Layer = z.infer<typeof Layer>;

export const CardAnswer = z.looseObject({
  id: z.string(),
  authorId: z.string(),
  body: z.string(),
  appliedInRunId: z.string().nullable(),
});
export type CardAnswer = z.infer<typeof CardAnswer>;

export const Card = z.looseObject({
  id: z.string(),
  title: z.string(),
  body: z.string(),
  status: CardStatus,
  rank: z.number(),
  originLayerId: z.string().nullable(),
  assigneeId: z.string().nullable(),
  suggestedAssigneeRole: Role.nullable(),
  /** Only on the single card. */
  answers: z.array(CardAnswer).optional(),
});
export type Card = z.infer<typeof Card>;

export const InboxItem = z.looseObject({
  id: z.string(),
  title: z.string(),
  nodeId: z.string(),
  nodeTitle: z.string(),
  layerKind: LayerKind,
});
export type InboxItem = z.infer<typeof InboxItem>;

export const Inbox = z.looseObject({
  assigned: z.array(InboxItem),
  pendingApply: z.array(InboxItem),
});
export type Inbox = z.infer<typeof Inbox>;

export const Proposal = z.looseObject({
  id: z.string(),
  runId: z.string().nullable(),
  createdAt: Timestamp,
  baseHash: z.string(),
  proposedMd: z.string(),
  rationale: z.string().nullable(),
});
export type Proposal = z.infer<typeof Proposal>;

export const ThreadMessage = z.looseObject({
  id: z.string(),
  authorId: z.string().nullable(),
  agentRunId: z.string().nullable(),
  body: z.string(),
  createdAt: Timestamp,
});
export type ThreadMessage = z.infer<typeof ThreadMessage>;

export const Thread = z.looseObject({
  id: z.string(),
  targetType: ThreadTargetType,
  resolvedAt: Timestamp.nullable(),
  /** Oldest first. */
  messages: z.array(ThreadMessage),
});
export type Thread = z.infer<typeof Thread>;

// A newer server may report kinds and states this build does not know yet; the
// runs list shows those by their code instead of failing as a whole.
export const Run = z.looseObject({
  id: z.string(),
  kind: z.union([RunKind, z.string()]),
  status: z.union([RunStatus, z.string()]),
  actorId: z.string().nullable(),
  startedAt: Timestamp,
  endedAt: Timestamp.nullable(),
  usage: z.looseObject(Usage.shape).nullable(),
  error: z.string().nullable(),
});
export type Run = z.infer<typeof Run>;

export const Session = z.looseObject({
  id: z.string(),
  status: SessionStatus,
  expiresAt: Timestamp,
  ttlMs: z.number(),
  autoCompact: z.boolean(),
});
export type Session = z.infer<typeof Session>;

export const Pack = z.looseObject({
  builtAt: Timestamp,
  stale: z.boolean(),
});
export type Pack = z.infer<typeof Pack>;

/** The reply of the sign-in code check. */
export const VerifyReply = z.looseObject({ token: z.string().min(1) });
export type VerifyReply = z.infer<typeof VerifyReply>;
