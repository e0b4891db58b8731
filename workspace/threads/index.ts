export { ThreadList, type ThreadListProps } from './ThreadList';
export { CardThreads, type CardThreadsProps, NodeThreads, ThreadsTab } from './targets';
