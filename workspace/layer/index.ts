import { createElement } from 'react';
import type { LayerViewProps } from '../frame/slots';
import { LayerPage } from './LayerPage';

export { MarkdownEditor } from './MarkdownEditor';
export { MarkdownPreview } from './MarkdownPreview';

/** The layer page, built anew for every layer: an unsaved edit, the mode and the side tab never carry over. */
export function LayerView(props: LayerViewProps) {
  return createElement(LayerPage, { key: props.layerId, ...props });
}
