import { z } from 'zod';
import {
  type AcceptProposalBody,
  type AddMemberBody,
  Card,
  Colleague,
  Created,
  type Impact,
  Inbox,
  type InviteUserBody,
  Layer,
  Me,
  MemberAdded,
  type NewCardsBody,
  type NewMessageBody,
  type NewNodeBody,
  type NewProjectBody,
  type NewProposalBody,
  type NewThreadBody,
  Node,
  OtherProject,
  Pack,
  Project,
  ProjectSummary,
  Proposal,
  Run,
  Session,
  type SessionChange,
  Thread,
  type ThreadTargetType,
  type UpdateMemberBody,
  type UpdateNodeBody,
  type UpdateUserBody,
  User,
  UserInvited,
} from '../model';
import { readReply } from './reply';
import { type Client, expectJson } from './request';

// One function per cloud server endpoint. Bodies are typed by what the UI
// sends (defaults may be left to the server); replies are checked on arrival.

type In<T extends z.ZodType> = z.input<T>;
const done = async (pending: Promise<Response>): Promise<void> => {
  await expectJson(pending);
};
const what = 'the cloud server';
const list = <T extends z.ZodType>(schema: T) => z.array(schema);

/** A blank name is left out, so the server keeps whatever name the person has. */
function withoutBlankName<T extends { name?: string | undefined }>(body: T): T {
  if (body.name === undefined || body.name.trim() !== '') return body;
  const { name: _blank, ...rest } = body;
  return rest as T;
}

export const getMe = (api: Client) => readReply(Me, what, api.send('GET', '/me'));
export const updateMe = (api: Client, name: string) =>
  done(api.send('PATCH', '/me', { body: { name: name.trim() } }));

export const listProjects = (api: Client) =>
  readReply(list(ProjectSummary), what, api.send('GET', '/projects'));
export const createProject = (api: Client, body: In<typeof NewProjectBody>) =>
  readReply(Created, what, api.send('POST', '/projects', { body }));
export const listOtherProjects = (api: Client) =>
  readReply(list(OtherProject), what, api.send('GET', '/projects/others'));
export const joinProject = (api: Client, projectId: string) =>
  readReply(Created, what, api.send('POST', '/projects/:id/join', { params: { id: projectId }, body: {} }));
export const getProject = (api: Client, projectId: string) =>
  readReply(Project, what, api.send('GET', '/projects/:id', { params: { id: projectId } }));

export const addMember = (api: Client, projectId: string, body: In<typeof AddMemberBody>) =>
  readReply(
    MemberAdded,
    what,
    api.send('POST', '/projects/:id/members', { params: { id: projectId }, body: withoutBlankName(body) }),
  );
export const updateMember = (api: Client, projectId: string, userId: string, body: UpdateMemberBody) =>
  done(api.send('PATCH', '/projects/:id/members/:userId', { params: { id: projectId, userId }, body }));
export const removeMember = (api: Client, projectId: string, userId: string) =>
  done(api.send('DELETE', '/projects/:id/members/:userId', { params: { id: projectId, userId } }));

export const listColleagues = (api: Client) =>
  readReply(list(Colleague), what, api.send('GET', '/tenant/users'));
export const listUsers = (api: Client) => readReply(list(User), what, api.send('GET', '/users'));
export const inviteUser = (api: Client, body: In<typeof InviteUserBody>) =>
  readReply(UserInvited, what, api.send('POST', '/users', { body: withoutBlankName(body) }));
export const updateUser = (api: Client, userId: string, body: UpdateUserBody) =>
  done(api.send('PATCH', '/users/:id', { params: { id: userId }, body }));

export const listNodes = (api: Client, projectId: string) =>
  readReply(list(Node), what, api.send('GET', '/nodes', { query: { projectId } }));
export const createNode = (api: Client, body: NewNodeBody) =>
  readReply(Created, what, api.send('POST', '/nodes', { body }));
export const getNode = (api: Client, nodeId: string) =>
  readReply(Node, what, api.send('GET', '/nodes/:id', { params: { id: nodeId } }));
export const updateNode = (api: Client, nodeId: string, body: UpdateNodeBody) =>
  done(api.send('PATCH', '/nodes/:id', { params: { id: nodeId }, body }));
export const setImpact = (api: Client, nodeId: string, impact: Impact) =>
  done(api.send('PUT', '/nodes/:id/impact', { params: { id: nodeId }, body: { impact } }));

export const getLayer = (api: Client, layerId: string) =>
  readReply(Layer, what, api.send('GET', '/layers/:id', { params: { id: layerId } }));
export const setLayerOwner = (api: Client, layerId: string, ownerId: string | null) =>
  done(api.send('PUT', '/layers/:id/owner', { params: { id: layerId }, body: { ownerId } }));
export const saveDraft = (api: Client, layerId: string, draftMd: string, baseHash: string) =>
  done(api.send('PUT', '/layers/:id/draft', { params: { id: layerId }, body: { draftMd, baseHash } }));
export const signOffLayer = (api: Client, layerId: string, force: boolean) =>
  done(api.send('POST', '/layers/:id/sign-off', { params: { id: layerId }, body: { force } }));
export const reopenLayer = (api: Client, layerId: string) =>
  done(api.send('POST', '/layers/:id/reopen', { params: { id: layerId } }));
/** Null while no pack has been built for the layer. */
export const getPack = (api: Client, layerId: string) =>
  readReply(Pack.nullable(), what, api.send('GET', '/layers/:id/pack', { params: { id: layerId } }));

export const listCards = (api: Client, layerId: string) =>
  readReply(list(Card), what, api.send('GET', '/cards', { query: { layerId } }));
export const createCards = (api: Client, body: In<typeof NewCardsBody>) =>
  done(api.send('POST', '/cards', { body }));
export const getCard = (api: Client, cardId: string) =>
  readReply(Card, what, api.send('GET', '/cards/:id', { params: { id: cardId } }));
export const getInbox = (api: Client, projectId: string) =>
  readReply(Inbox, what, api.send('GET', '/cards/inbox', { query: { projectId } }));
export const answerCard = (api: Client, cardId: string, body: string) =>
  done(api.send('POST', '/cards/:id/answer', { params: { id: cardId }, body: { body } }));
export const setCardAssignee = (api: Client, cardId: string, assigneeId: string | null) =>
  done(api.send('PUT', '/cards/:id/assignee', { params: { id: cardId }, body: { assigneeId } }));
export const dismissCard = (api: Client, cardId: string) =>
  done(api.send('POST', '/cards/:id/dismiss', { params: { id: cardId } }));

export const listProposals = (api: Client, layerId: string) =>
  readReply(list(Proposal), what, api.send('GET', '/proposals', { query: { layerId, status: 'pending' } }));
export const createProposal = (api: Client, body: In<typeof NewProposalBody>) =>
  done(api.send('POST', '/proposals', { body }));
export const acceptProposal = (api: Client, proposalId: string, body: AcceptProposalBody = {}) =>
  done(api.send('POST', '/proposals/:id/accept', { params: { id: proposalId }, body }));
export const rejectProposal = (api: Client, proposalId: string) =>
  done(api.send('POST', '/proposals/:id/reject', { params: { id: proposalId } }));

export interface ThreadTarget {
  projectId: string;
  targetType: ThreadTargetType;
  targetId: string;
}
export const listThreads = (api: Client, target: ThreadTarget) =>
  readReply(list(Thread), what, api.send('GET', '/threads', { query: { ...target } }));
export const createThread = (api: Client, body: NewThreadBody) =>
  readReply(Created, what, api.send('POST', '/threads', { body }));
export const postThreadMessage = (api: Client, threadId: string, body: In<typeof NewMessageBody>) =>
  done(api.send('POST', '/threads/:id/messages', { params: { id: threadId }, body }));
export const answerThread = (api: Client, threadId: string, body: string) =>
  done(api.send('POST', '/threads/:id/answer', { params: { id: threadId }, body: { body } }));
export const resolveThread = (api: Client, threadId: string, resolved: boolean) =>
  done(api.send('POST', '/threads/:id/resolve', { params: { id: threadId }, body: { resolved } }));

export const listRuns = (api: Client, projectId: string, layerId: string) =>
  readReply(list(Run), what, api.send('GET', '/runs', { query: { projectId, layerId } }));
export const listSessions = (api: Client, nodeId: string, layerId: string) =>
  readReply(list(Session), what, api.send('GET', '/sessions', { query: { nodeId, layerId } }));
export const updateSession = (api: Client, sessionId: string, change: SessionChange) =>
  done(api.send('PATCH', '/sessions/:id', { params: { id: sessionId }, body: change }));
