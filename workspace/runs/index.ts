export { LayerToolbar } from './LayerToolbar';
export { ModelPicker } from './ModelPicker';
export { RunStrip } from './RunStrip';
export { RunsTab } from './RunsTab';
