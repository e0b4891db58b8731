export { BranchesPage } from './BranchesPage';
export { ReconcileRefsButton } from './ReconcileRefsButton';
