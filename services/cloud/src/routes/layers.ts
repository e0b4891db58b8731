import { canSignOff, PackUpload, SaveDraftBody, SetOwnerBody, SignOffBody } from '@tarvix/client/model';
import { Hono } from 'hono';
import { z } from 'zod';
import { membership } from '../access';
import { change, type Services } from '../context';
import { readBody } from '../http/body';
import type { AppEnv } from '../http/env';
import { badRequest, conflict, forbidden } from '../http/errors';
import { isBranchName } from '../rules/git';
import {
  blockersFor,
  type LayerRow,
  layerById,
  layerOfMember,
  layerRecord,
  mayWrite,
  noticeLowerLayers,
  writeDraft,
} from '../store/layers';
import { requireRunOfProject } from '../store/runs';

const CommitBody = z.object({
  commit: z.string().regex(/^[0-9a-f]{7,64}$/i, 'A commit id is 7 to 64 hex digits'),
  branch: z.string().refine(isBranchName, 'Not a git branch name'),
});

export function layerRoutes(services: Services): Hono<AppEnv> {
  const app = new Hono<AppEnv>();
  const fresh = (layer: LayerRow) => layerById(services, layer.id) ?? layer;

  app.get('/layers/:id', (c) => {
    const caller = c.get('caller');
    const layer = layerOfMember(services, caller, c.req.param('id'));
    return c.json(layerRecord(services, layer, caller.id));
  });

  // The owner may be named freely while there is none; after that by the owner or a project admin.
  app.put('/layers/:id/owner', async (c) => {
    const caller = c.get('caller');
    const layer = layerOfMember(services, caller, c.req.param('id'));
    const { ownerId } = await readBody(c, SetOwnerBody);
    change(services, (notices) => {
      const current = fresh(layer);
      const projectAdmin = membership(services, layer.project_id, caller.id)?.is_admin === 1;
      if (!mayWrite(current, caller.id) && !projectAdmin) throw forbidden('not_owner');
      if (ownerId !== null && !membership(services, layer.project_id, ownerId))
        throw badRequest('owner_not_a_member');
      services.sql.get('UPDATE layers SET owner_id = ? WHERE id = ?').run(ownerId, layer.id);
      notices.add(layer.project_id, { entity: 'layer', id: layer.id, nodeId: layer.node_id });
      // Answered cards wait in their layer owner's inbox, so they move with the owner.
      const waiting = services.sql
        .get("SELECT id FROM cards WHERE layer_id = ? AND status = 'answered'")
        .all(layer.id) as { id: string }[];
      for (const { id } of waiting) notices.add(layer.project_id, { entity: 'card', id, layerId: layer.id });
    });
    return c.json({ ok: true });
  });

  app.put('/layers/:id/draft', async (c) => {
    const caller = c.get('caller');
    const layer = layerOfMember(services, caller, c.req.param('id'));
    const body = await readBody(c, SaveDraftBody);
    const draftHashNow = change(services, (notices) => {
      const current = fresh(layer);
      if (current.state === 'signed_off') throw conflict('layer_signed_off');
      if (!mayWrite(current, caller.id)) throw forbidden('not_owner');
      if (current.draft_hash !== body.baseHash) throw conflict('stale_draft');
      writeDraft(services, notices, current, body.draftMd);
      return fresh(layer).draft_hash;
    });
    return c.json({ ok: true, draftHash: draftHashNow });
  });

  app.post('/layers/:id/sign-off', async (c) => {
    const caller = c.get('caller');
    const layer = layerOfMember(services, caller, c.req.param('id'));
    const { force } = await readBody(c, SignOffBody);
    change(services, (notices) => {
      const current = fresh(layer);
      const blocks = blockersFor(services, current, caller.id);
      if (!canSignOff(blocks, force)) throw conflict('sign_off_blocked', { blocks });
      services.sql
        .get(
          `UPDATE layers SET state = 'signed_off', signed_off_by = ?, signed_off_at = ?,
                  signed_off_commit = NULL, signed_off_branch = NULL WHERE id = ?`,
        )
        .run(caller.id, services.now().toISOString(), layer.id);
      notices.add(layer.project_id, { entity: 'layer', id: layer.id, nodeId: layer.node_id });
      noticeLowerLayers(services, notices, current);
    });
    return c.json({ ok: true });
  });

  // A reopened layer goes back to draft, and the signed-off layers below it need a revisit.
  app.post('/layers/:id/reopen', (c) => {
    const caller = c.get('caller');
    const layer = layerOfMember(services, caller, c.req.param('id'));
    change(services, (notices) => {
      const current = fresh(layer);
      const projectAdmin = membership(services, layer.project_id, caller.id)?.is_admin === 1;
      if (!mayWrite(current, caller.id) && !projectAdmin) throw forbidden('not_owner');
      if (current.state !== 'signed_off') throw conflict('layer_not_signed_off');
      services.sql
        .get(
          `UPDATE layers SET state = 'draft', signed_off_by = NULL, signed_off_at = NULL,
                  signed_off_commit = NULL, signed_off_branch = NULL WHERE id = ?`,
        )
        .run(layer.id);
      notices.add(layer.project_id, { entity: 'layer', id: layer.id, nodeId: layer.node_id });
      services.sql
        .get(
          "UPDATE layers SET state = 'needs_revisit' WHERE node_id = ? AND position > ? AND state = 'signed_off'",
        )
        .run(layer.node_id, layer.position);
      noticeLowerLayers(services, notices, current);
    });
    return c.json({ ok: true });
  });

  app.put('/layers/:id/commit', async (c) => {
    const caller = c.get('caller');
    const layer = layerOfMember(services, caller, c.req.param('id'));
    const body = await readBody(c, CommitBody);
    change(services, (notices) => {
      if (fresh(layer).state !== 'signed_off') throw conflict('layer_not_signed_off');
      services.sql
        .get('UPDATE layers SET signed_off_commit = ?, signed_off_branch = ? WHERE id = ?')
        .run(body.commit.toLowerCase(), body.branch, layer.id);
      notices.add(layer.project_id, { entity: 'layer', id: layer.id, nodeId: layer.node_id });
    });
    return c.json({ ok: true });
  });

  app.get('/layers/:id/pack', (c) => {
    const layer = layerOfMember(services, c.get('caller'), c.req.param('id'));
    const pack = services.sql.get('SELECT * FROM packs WHERE layer_id = ?').get(layer.id) as
      | {
          manifest: string;
          briefing: string;
          input_hash: string;
          run_id: string | null;
          draft_hash: string;
          built_at: string;
        }
      | undefined;
    if (!pack) return c.json(null);
    return c.json({
      builtAt: pack.built_at,
      stale: pack.draft_hash !== layer.draft_hash,
      briefing: pack.briefing,
      manifest: JSON.parse(pack.manifest) as unknown,
      inputHash: pack.input_hash,
      runId: pack.run_id,
    });
  });

  app.put('/layers/:id/pack', async (c) => {
    const caller = c.get('caller');
    const layer = layerOfMember(services, caller, c.req.param('id'));
    const body = await readBody(c, PackUpload);
    change(services, (notices) => {
      if (body.runId !== null) requireRunOfProject(services, body.runId, layer.project_id);
      services.sql
        .get(
          `INSERT INTO packs (layer_id, project_id, manifest, briefing, input_hash, run_id, draft_hash, built_at)
           VALUES (?, ?, ?, ?, ?, ?, ?, ?)
           ON CONFLICT (layer_id) DO UPDATE SET manifest = excluded.manifest, briefing = excluded.briefing,
             input_hash = excluded.input_hash, run_id = excluded.run_id, draft_hash = excluded.draft_hash,
             built_at = excluded.built_at`,
        )
        .run(
          layer.id,
          layer.project_id,
          JSON.stringify(body.manifest),
          body.briefing,
          body.inputHash,
          body.runId,
          fresh(layer).draft_hash,
          services.now().toISOString(),
        );
      notices.add(layer.project_id, { entity: 'pack', id: layer.id, layerId: layer.id });
    });
    return c.json({ ok: true });
  });

  return app;
}
