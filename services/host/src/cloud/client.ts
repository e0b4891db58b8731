import {
  AppliedCards,
  Card,
  Created,
  Layer,
  Me,
  NewCardsBody,
  NewMessageBody,
  NewProposalBody,
  Node,
  PackUpload,
  Project,
  RunStart,
  RunUpdate,
  Session,
  SessionChange,
  SessionStart,
  SetImpactBody,
  ThreadMessage,
  ThreadTargetType,
} from '@tarvix/client/model';
import { z } from 'zod';
import { HttpError } from '../http/errors';

export const CloudThread = z.looseObject({
  id: z.string(),
  projectId: z.string(),
  targetType: ThreadTargetType,
  targetId: z.string(),
  resolvedAt: z.string().nullable().optional(),
  messages: z.array(ThreadMessage),
});
export type CloudThread = z.infer<typeof CloudThread>;

export const CardWithLayer = Card.extend({ layerId: z.string().optional() });
export type CardWithLayer = z.infer<typeof CardWithLayer>;

type Query = Record<string, string>;

/**
 * Acts on the cloud server for the signed-in user: every call carries the
 * user's own token, and a refusal comes back to the UI with the server's
 * status and code unchanged (so a 401 still signs the user out).
 */
export class CloudClient {
  constructor(
    readonly baseUrl: string,
    private readonly token: string,
  ) {}

  private async call<S extends z.ZodType>(
    schema: S,
    method: string,
    path: string,
    body?: unknown,
    query?: Query,
  ): Promise<z.output<S>> {
    const url = new URL(this.baseUrl.replace(/\/+$/, '') + path);
    for (const [key, value] of Object.entries(query ?? {})) url.searchParams.append(key, value);
    let response: Response;
    try {
      response = await fetch(url, {
        method,
        headers: {
          authorization: `Bearer ${this.token}`,
          ...(body === undefined ? {} : { 'content-type': 'application/json' }),
        },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
    } catch {
      throw new HttpError(502, 'server_unreachable');
    }
    const text = await response.text();
    let json: unknown = {};
    try {
      json = text ? JSON.parse(text) : {};
    } catch {
      json = {};
    }
    if (!response.ok) {
      const record = typeof json === 'object' && json !== null ? (json as Record<string, unknown>) : {};
      const code = typeof record.error === 'string' ? record.error : `cloud_${response.status}`;
      const { error: _error, ...extra } = record;
      throw new HttpError(
        response.status === 401 ? 401 : response.status >= 500 ? 502 : (response.status as 400),
        code,
        extra,
      );
    }
    const parsed = schema.safeParse(json);
    if (!parsed.success) throw new HttpError(502, 'bad_server_reply', { path });
    return parsed.data;
  }

  me() {
    return this.call(Me, 'GET', '/me');
  }
  project(id: string) {
    return this.call(Project, 'GET', `/projects/${enc(id)}`);
  }
  nodes(projectId: string) {
    return this.call(z.array(Node), 'GET', '/nodes', undefined, { projectId });
  }
  node(id: string) {
    return this.call(Node, 'GET', `/nodes/${enc(id)}`);
  }
  layer(id: string) {
    return this.call(Layer, 'GET', `/layers/${enc(id)}`);
  }
  cards(layerId: string) {
    return this.call(z.array(CardWithLayer), 'GET', '/cards', undefined, { layerId });
  }
  card(id: string) {
    return this.call(CardWithLayer, 'GET', `/cards/${enc(id)}`);
  }
  thread(id: string) {
    return this.call(CloudThread, 'GET', `/threads/${enc(id)}`);
  }
  threads(projectId: string, targetType: string, targetId: string) {
    return this.call(z.array(CloudThread), 'GET', '/threads', undefined, { projectId, targetType, targetId });
  }
  sessions(nodeId: string, layerId: string) {
    return this.call(z.array(Session.loose()), 'GET', '/sessions', undefined, { nodeId, layerId });
  }
  /** The layer's pack, or null when none was built. */
  pack(layerId: string): Promise<{ briefing: string } | null> {
    return this.call(
      z.looseObject({ briefing: z.string() }).nullable(),
      'GET',
      `/layers/${enc(layerId)}/pack`,
    );
  }
  createCards(body: z.input<typeof NewCardsBody>) {
    return this.call(z.unknown(), 'POST', '/cards', NewCardsBody.parse(body));
  }
  createProposal(body: z.input<typeof NewProposalBody>) {
    return this.call(z.unknown(), 'POST', '/proposals', NewProposalBody.parse(body));
  }
  postMessage(threadId: string, body: z.input<typeof NewMessageBody>) {
    return this.call(z.unknown(), 'POST', `/threads/${enc(threadId)}/messages`, NewMessageBody.parse(body));
  }
  resolveThread(threadId: string, resolved: boolean) {
    return this.call(z.unknown(), 'POST', `/threads/${enc(threadId)}/resolve`, { resolved });
  }
  setNodeBranch(nodeId: string, branch: string | null) {
    return this.call(z.unknown(), 'PATCH', `/nodes/${enc(nodeId)}`, { branch });
  }
  signOff(layerId: string, force: boolean) {
    return this.call(z.unknown(), 'POST', `/layers/${enc(layerId)}/sign-off`, { force });
  }
  recordCommit(layerId: string, commit: string, branch: string) {
    return this.call(z.unknown(), 'PUT', `/layers/${enc(layerId)}/commit`, { commit, branch });
  }
  setImpact(nodeId: string, body: z.input<typeof SetImpactBody>) {
    return this.call(z.unknown(), 'PUT', `/nodes/${enc(nodeId)}/impact`, SetImpactBody.parse(body));
  }
  startRun(body: z.input<typeof RunStart>) {
    return this.call(Created, 'POST', '/runs', RunStart.parse(body));
  }
  updateRun(id: string, body: z.input<typeof RunUpdate>) {
    return this.call(z.unknown(), 'PATCH', `/runs/${enc(id)}`, RunUpdate.parse(body));
  }
  appliedCards(body: z.input<typeof AppliedCards>) {
    return this.call(z.unknown(), 'POST', '/cards/applied', AppliedCards.parse(body));
  }
  putPack(layerId: string, body: z.input<typeof PackUpload>) {
    return this.call(z.unknown(), 'PUT', `/layers/${enc(layerId)}/pack`, PackUpload.parse(body));
  }
  startSession(body: z.input<typeof SessionStart>) {
    return this.call(Created, 'POST', '/sessions', SessionStart.parse(body));
  }
  changeSession(id: string, body: z.input<typeof SessionChange>) {
    return this.call(z.unknown(), 'PATCH', `/sessions/${enc(id)}`, SessionChange.parse(body));
  }
}

function enc(id: string): string {
  return encodeURIComponent(id);
}
