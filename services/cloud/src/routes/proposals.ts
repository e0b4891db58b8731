import { randomUUID } from 'node:crypto';
import { AcceptProposalBody, Id, NewProposalBody, ProposalStatus } from '@tarvix/client/model';
import { Hono } from 'hono';
import { z } from 'zod';
import { requireMember } from '../access';
import { type Caller, change, type Services } from '../context';
import { readBody, readQuery } from '../http/body';
import type { AppEnv } from '../http/env';
import { conflict, forbidden, notFound } from '../http/errors';
import { layerById, layerOfMember, mayWrite, writeDraft } from '../store/layers';
import { requireRunOfProject } from '../store/runs';

const ProposalsQuery = z.object({ layerId: Id, status: ProposalStatus.optional() });

interface ProposalRow {
  id: string;
  layer_id: string;
  project_id: string;
  run_id: string | null;
  author_id: string;
  base_hash: string;
  proposed_md: string;
  rationale: string | null;
  status: string;
  created_at: string;
}

const proposalRecord = (p: ProposalRow) => ({
  id: p.id,
  layerId: p.layer_id,
  runId: p.run_id,
  authorId: p.author_id,
  status: p.status,
  createdAt: p.created_at,
  baseHash: p.base_hash,
  proposedMd: p.proposed_md,
  rationale: p.rationale,
});

function proposalOfMember(services: Services, caller: Caller, id: string): ProposalRow {
  const proposal = services.sql.get('SELECT * FROM proposals WHERE id = ?').get(id) as
    | ProposalRow
    | undefined;
  if (!proposal) throw notFound();
  requireMember(services, caller, proposal.project_id);
  return proposal;
}

/** Only a pending proposal is decided, by whoever may write its layer. */
function decidable(services: Services, caller: Caller, id: string) {
  const proposal = proposalOfMember(services, caller, id);
  const layer = layerById(services, proposal.layer_id);
  if (!layer) throw notFound();
  if (!mayWrite(layer, caller.id)) throw forbidden('not_owner');
  if (proposal.status === 'superseded') throw conflict('proposal_superseded');
  if (proposal.status !== 'pending') throw conflict('proposal_decided');
  return { proposal, layer };
}

export function proposalRoutes(services: Services): Hono<AppEnv> {
  const app = new Hono<AppEnv>();

  app.get('/proposals', (c) => {
    const query = readQuery(c, ProposalsQuery);
    const layer = layerOfMember(services, c.get('caller'), query.layerId);
    const rows = (
      query.status
        ? services.sql
            .get('SELECT * FROM proposals WHERE layer_id = ? AND status = ? ORDER BY rowid')
            .all(layer.id, query.status)
        : services.sql.get('SELECT * FROM proposals WHERE layer_id = ? ORDER BY rowid').all(layer.id)
    ) as ProposalRow[];
    return c.json(rows.map(proposalRecord));
  });

  // A proposal may start from an older draft; it is then shown as outdated and accepted only as an edited text.
  app.post('/proposals', async (c) => {
    const caller = c.get('caller');
    const body = await readBody(c, NewProposalBody);
    const layer = layerOfMember(services, caller, body.layerId);
    const id = change(services, (notices) => {
      if (layerById(services, layer.id)?.state === 'signed_off') throw conflict('layer_signed_off');
      if (body.runId !== null) requireRunOfProject(services, body.runId, layer.project_id);
      const proposalId = randomUUID();
      services.sql
        .get(
          `INSERT INTO proposals (id, layer_id, project_id, run_id, author_id, base_hash, proposed_md, rationale,
                                  status, created_at)
           VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'pending', ?)`,
        )
        .run(
          proposalId,
          layer.id,
          layer.project_id,
          body.runId,
          caller.id,
          body.baseHash,
          body.proposedMd,
          body.rationale,
          services.now().toISOString(),
        );
      notices.add(layer.project_id, { entity: 'proposal', id: proposalId, layerId: layer.id });
      return proposalId;
    });
    return c.json({ id }, 201);
  });

  app.post('/proposals/:id/accept', async (c) => {
    const caller = c.get('caller');
    const body = await readBody(c, AcceptProposalBody);
    change(services, (notices) => {
      const { proposal, layer } = decidable(services, caller, c.req.param('id'));
      if (layer.state === 'signed_off') throw conflict('layer_signed_off');
      // Taken as it stands, a proposal would silently undo what changed since it was made.
      if (body.editedMd === undefined && proposal.base_hash !== layer.draft_hash) {
        throw conflict('proposal_superseded');
      }
      writeDraft(services, notices, layer, body.editedMd ?? proposal.proposed_md);
      services.sql
        .get("UPDATE proposals SET status = 'accepted', decided_by = ?, decided_at = ? WHERE id = ?")
        .run(caller.id, services.now().toISOString(), proposal.id);
      notices.add(layer.project_id, { entity: 'proposal', id: proposal.id, layerId: layer.id });
    });
    return c.json({ ok: true });
  });

  app.post('/proposals/:id/reject', (c) => {
    const caller = c.get('caller');
    change(services, (notices) => {
      const { proposal, layer } = decidable(services, caller, c.req.param('id'));
      services.sql
        .get("UPDATE proposals SET status = 'rejected', decided_by = ?, decided_at = ? WHERE id = ?")
        .run(caller.id, services.now().toISOString(), proposal.id);
      notices.add(layer.project_id, { entity: 'proposal', id: proposal.id, layerId: layer.id });
    });
    return c.json({ ok: true });
  });

  return app;
}
