import {
  type ApiContextValue,
  createProposal,
  publishLayer,
  reopenLayer,
  saveDraft,
  signOffLayer,
} from '@tarvix/client/api';
import { useAction } from '@tarvix/client/cache';
import { toast } from 'sonner';
import type { LocalEdit } from './localEdit';
import { PROPOSAL_SENT, publishToast, SIGNED_OFF_NOT_COMMITTED } from './toasts';

interface Target {
  clients: Pick<ApiContextValue, 'api' | 'hostApi'>;
  projectId: string;
  layerId: string;
  /** Called with the edit that was sent, once the service took it. */
  onEditTaken(sent: LocalEdit): void;
}

/** The layer page's actions, each through the action runner (error toast, refresh on success). */
export function useLayerActions({ clients: { api, hostApi }, projectId, layerId, onEditTaken }: Target) {
  const save = useAction((edit: LocalEdit) => saveDraft(api, layerId, edit.text, edit.base), {
    onSuccess: (_r, edit) => onEditTaken(edit),
  });
  const propose = useAction(
    (edit: LocalEdit) =>
      createProposal(api, {
        layerId,
        baseHash: edit.base,
        proposedMd: edit.text,
        rationale: null,
        runId: null,
      }),
    {
      onSuccess: (_r, edit) => {
        toast.success(PROPOSAL_SENT);
        onEditTaken(edit);
      },
    },
  );
  const publish = useAction((force: boolean) => publishLayer(hostApi, projectId, layerId, force), {
    onSuccess: (reply) => {
      const { title, description } = publishToast(reply);
      toast.success(title, description === undefined ? undefined : { description });
    },
  });
  const signOff = useAction((force: boolean) => signOffLayer(api, layerId, force), {
    onSuccess: () => toast.warning(SIGNED_OFF_NOT_COMMITTED),
  });
  const reopen = useAction(() => reopenLayer(api, layerId));
  return { save, propose, publish, signOff, reopen };
}
