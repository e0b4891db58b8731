export { LineDiffView } from './LineDiffView';
export { ProposalsTab } from './ProposalsTab';
export { type Row, type SideBySide, sideBySide } from './sideBySide';
