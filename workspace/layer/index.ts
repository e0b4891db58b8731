import { createElement, lazy } from 'react';
import type { LayerViewProps } from '../frame/slots';
import { OnDemand } from '../ui/OnDemand';

export { DraftEditor as MarkdownEditor } from './DraftEditor';
export { MarkdownPreview } from './MarkdownPreview';

// The page, its editor and the review dialog load when a layer is first shown,
// so the first screens start without them.
const LayerPage = lazy(() => import('./LayerPage').then((m) => ({ default: m.LayerPage })));

/** The layer page, built anew for every layer: an unsaved edit, the mode and the side tab never carry over. */
export function LayerView(props: LayerViewProps) {
  return createElement(OnDemand, null, createElement(LayerPage, { key: props.layerId, ...props }));
}
