import { useQuery } from '@tanstack/react-query';
import { useApi } from '@tarvix/client/api';
import { queries } from '@tarvix/client/cache';
import { MarkdownPreview } from '../layer/MarkdownPreview';

// Read-only stand-in for the layer workspace: the selected layer's draft.
export function DraftView({ layerId }: { layerId: string }) {
  const { api } = useApi();
  const layer = useQuery(queries.layer(api, layerId));
  if (!layer.data) return null;
  return (
    <div className="mx-auto max-w-3xl p-6">
      <MarkdownPreview text={layer.data.draftMd} />
    </div>
  );
}
