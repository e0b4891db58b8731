import { z } from 'zod';
import { NodeStatus, Role, RunKind, RunStatus, SessionStatus, ThreadTargetType } from './enums';
import { Email, Id, MarkdownDocument, PersonName, Slug, Title, units } from './formats';
import { Impact } from './impact';

// Request records. Plain z.object drops fields a record does not list.

const Roles = z.array(Role).min(1);
const MessageBody = units(1, 8000);

/** POST /projects */
export const NewProjectBody = z.object({
  name: Title,
  repoUrl: z.string().nullable().default(null),
  roles: Roles.default(['po']),
});

/** POST /projects/:id/members */
export const AddMemberBody = z.object({
  email: Email,
  name: PersonName.optional(),
  roles: Roles,
  isAdmin: z.boolean().default(false),
});

/** PATCH /projects/:id/members/:userId */
export const UpdateMemberBody = z.object({
  roles: Roles.optional(),
  isAdmin: z.boolean().optional(),
});

/** POST /projects/:id/join */
export const JoinProjectBody = z.object({
  roles: Roles.default(['po']),
});

/** PATCH /me */
export const UpdateMeBody = z.object({
  name: PersonName,
});

/** POST /users */
export const InviteUserBody = z.object({
  email: Email,
  name: PersonName.optional(),
});

/** PATCH /users/:id */
export const UpdateUserBody = z.object({
  isAdmin: z.boolean().optional(),
  disabled: z.boolean().optional(),
});

/** POST /nodes; the product node is never created this way. */
export const NewNodeBody = z.object({
  projectId: Id,
  parentId: Id.nullable(),
  kind: z.enum(['epic', 'feature']),
  slug: Slug,
  title: Title,
});

/** PATCH /nodes/:id */
export const UpdateNodeBody = z.object({
  title: Title.optional(),
  status: NodeStatus.optional(),
  branch: z.string().nullable().optional(),
});

/** PUT /layers/:id/draft; `baseHash` is the `draftHash` the edited text was loaded with. */
export const SaveDraftBody = z.object({
  draftMd: MarkdownDocument,
  baseHash: z.string(),
});

/** PUT /layers/:id/owner */
export const SetOwnerBody = z.object({
  ownerId: Id.nullable(),
});

/** POST /layers/:id/sign-off */
export const SignOffBody = z.object({
  force: z.boolean().default(false),
});

export const NewCard = z.object({
  title: Title,
  body: units(0, 4000),
  rank: z.number().int().min(0),
  suggestedAssigneeRole: Role.nullable().default(null),
});

/** POST /cards */
export const NewCardsBody = z.object({
  layerId: Id,
  originLayerId: Id.nullable().default(null),
  runId: Id.nullable().default(null),
  cards: z.array(NewCard).min(1).max(20),
});

/** POST /cards/:id/answer */
export const AnswerCardBody = z.object({
  body: MessageBody,
});

/** PUT /cards/:id/assignee */
export const SetAssigneeBody = z.object({
  assigneeId: Id.nullable(),
});

/** POST /proposals */
export const NewProposalBody = z.object({
  layerId: Id,
  runId: Id.nullable().default(null),
  baseHash: z.string(),
  proposedMd: MarkdownDocument,
  rationale: units(0, 4000).nullable().default(null),
});

/** POST /proposals/:id/accept; `editedMd` replaces the proposal's text when present. */
export const AcceptProposalBody = z.object({
  editedMd: MarkdownDocument.optional(),
});

/** POST /threads */
export const NewThreadBody = z.object({
  projectId: Id,
  targetType: ThreadTargetType,
  targetId: Id,
  body: MessageBody,
});

/** POST /threads/:id/messages; `agentRunId` is null for a person's message. */
export const NewMessageBody = z.object({
  body: MessageBody,
  agentRunId: Id.nullable().default(null),
});

/** POST /threads/:id/answer */
export const ThreadAnswerBody = z.object({
  body: MessageBody,
});

/** POST /threads/:id/resolve */
export const ResolveThreadBody = z.object({
  resolved: z.boolean(),
});

/** PATCH /sessions/:id */
export const SessionChange = z.object({
  status: SessionStatus.optional(),
  seenHashes: z.record(z.string(), z.string()).optional(),
  summary: units(0, 100_000).optional(),
  touch: z.boolean().optional(),
  ttlMs: z.number().int().positive().optional(),
  autoCompact: z.boolean().optional(),
});

/** PUT /nodes/:id/impact */
export const SetImpactBody = z.object({
  impact: Impact,
});

// Records the local host sends to the cloud server; the UI only reads them back.

export const Usage = z.object({
  input: z.number().int(),
  output: z.number().int(),
  cacheRead: z.number().int(),
  cacheWrite: z.number().int(),
  costUsd: z.number().optional(),
  promptChars: z.number().int().optional(),
  deltaChars: z.number().int().optional(),
});

export const RunStart = z.object({
  projectId: Id,
  kind: RunKind,
  layerId: Id.nullable().default(null),
  sessionId: Id.nullable().default(null),
  harness: z.string().min(1),
});

export const RunUpdate = z.object({
  status: RunStatus,
  sessionId: Id.nullable().optional(),
  usage: Usage.nullable().optional(),
  error: units(0, 4000).nullable().optional(),
});

export const AppliedCards = z.object({
  cardIds: z.array(Id).min(1),
  runId: Id,
});

export const PackUpload = z.object({
  manifest: z.object({
    artefacts: z.array(z.string()),
    entities: z.array(z.string()),
    codePaths: z.array(z.string()),
    queries: z.array(z.string()),
  }),
  briefing: units(0, 40_000),
  inputHash: z.string(),
  runId: Id.nullable().default(null),
});

export const SessionStart = z.object({
  layerId: Id,
  harness: z.string().min(1),
  harnessSessionId: z.string().min(1),
  seenHashes: z.record(z.string(), z.string()).default({}),
  ttlMs: z.number().int().positive().default(3_600_000),
  autoCompact: z.boolean().default(false),
});

// Host requests (local host catalogue)

/** POST /runs on the local host; `cardIds` names one answered card with `apply_answers`. */
export const HostRunBody = z.object({
  projectId: Id,
  layerId: Id,
  kind: RunKind,
  cardIds: z.array(Id).optional(),
});

/** POST /sessions/open and /sessions/compact on the local host */
export const HostSessionBody = z.object({
  projectId: Id,
  layerId: Id,
});

/** POST /threads/:threadId/agent on the local host */
export const ThreadAgentBody = z.object({
  projectId: Id,
  resolve: z.boolean(),
});

/** POST /projects/:projectId/layers/:layerId/publish on the local host */
export const PublishBody = z.object({
  force: z.boolean(),
});

export const BranchBody = z.object({
  branch: z.string().min(1),
});

export const RepoPathBody = z.object({
  repoPath: z.string(),
});

export type NewProjectBody = z.output<typeof NewProjectBody>;
export type AddMemberBody = z.output<typeof AddMemberBody>;
export type UpdateMemberBody = z.output<typeof UpdateMemberBody>;
export type JoinProjectBody = z.output<typeof JoinProjectBody>;
export type UpdateMeBody = z.output<typeof UpdateMeBody>;
export type InviteUserBody = z.output<typeof InviteUserBody>;
export type UpdateUserBody = z.output<typeof UpdateUserBody>;
export type NewNodeBody = z.output<typeof NewNodeBody>;
export type UpdateNodeBody = z.output<typeof UpdateNodeBody>;
export type SaveDraftBody = z.output<typeof SaveDraftBody>;
export type SetOwnerBody = z.output<typeof SetOwnerBody>;
export type SignOffBody = z.output<typeof SignOffBody>;
export type NewCard = z.output<typeof NewCard>;
export type NewCardsBody = z.output<typeof NewCardsBody>;
export type AnswerCardBody = z.output<typeof AnswerCardBody>;
export type SetAssigneeBody = z.output<typeof SetAssigneeBody>;
export type NewProposalBody = z.output<typeof NewProposalBody>;
export type AcceptProposalBody = z.output<typeof AcceptProposalBody>;
export type NewThreadBody = z.output<typeof NewThreadBody>;
export type NewMessageBody = z.output<typeof NewMessageBody>;
export type ThreadAnswerBody = z.output<typeof ThreadAnswerBody>;
export type ResolveThreadBody = z.output<typeof ResolveThreadBody>;
export type SessionChange = z.output<typeof SessionChange>;
export type SetImpactBody = z.output<typeof SetImpactBody>;
export type Usage = z.output<typeof Usage>;
export type RunStart = z.output<typeof RunStart>;
export type RunUpdate = z.output<typeof RunUpdate>;
export type AppliedCards = z.output<typeof AppliedCards>;
export type PackUpload = z.output<typeof PackUpload>;
export type SessionStart = z.output<typeof SessionStart>;
export type HostRunBody = z.output<typeof HostRunBody>;
export type HostSessionBody = z.output<typeof HostSessionBody>;
export type ThreadAgentBody = z.output<typeof ThreadAgentBody>;
export type PublishBody = z.output<typeof PublishBody>;
export type BranchBody = z.output<typeof BranchBody>;
export type RepoPathBody = z.output<typeof RepoPathBody>;
