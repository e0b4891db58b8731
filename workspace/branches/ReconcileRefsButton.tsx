import { reconcileRefs, useApi } from '@tarvix/client/api';
import { useAction } from '@tarvix/client/cache';
import { toast } from 'sonner';
import { Button, Tooltip } from '../ui';
import { RECONCILE_LABEL, RECONCILE_TOOLTIP, reconcileToast } from './text';

/** Re-indexes the checkout and brings the feature impacts in line with the code; also stands in the entity browser. */
export function ReconcileRefsButton({ projectId }: { projectId: string }) {
  const { hostApi } = useApi();
  const reconcile = useAction(() => reconcileRefs(hostApi, projectId), {
    onSuccess: (reply) => {
      const { title, description } = reconcileToast(reply);
      toast.success(title, { description });
    },
  });
  return (
    <Tooltip content={RECONCILE_TOOLTIP}>
      <Button variant="outline" size="sm" disabled={reconcile.isPending} onClick={() => reconcile.mutate()}>
        {RECONCILE_LABEL}
      </Button>
    </Tooltip>
  );
}
