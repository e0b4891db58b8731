import { createElement } from 'react';
import { LayerPage, type LayerViewProps } from './LayerPage';

export type { LayerViewProps } from './LayerPage';
export { MarkdownEditor } from './MarkdownEditor';
export { MarkdownPreview } from './MarkdownPreview';

/** The layer page, built anew for every layer: an unsaved edit, the mode and the side tab never carry over. */
export function LayerView(props: LayerViewProps) {
  return createElement(LayerPage, { key: props.layerId, ...props });
}
