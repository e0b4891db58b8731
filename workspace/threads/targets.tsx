import type { NodeViewProps } from '../frame/slots';
import { ThreadList } from './ThreadList';

/** The Threads tab of a layer page. */
export function ThreadsTab({ projectId, layerId }: { projectId: string; layerId: string }) {
  return <ThreadList projectId={projectId} targetType="layer" targetId={layerId} />;
}

/** The node page's thread panel. */
export function NodeThreads({ projectId, node }: NodeViewProps) {
  return <ThreadList projectId={projectId} targetType="node" targetId={node.id} />;
}

export interface CardThreadsProps {
  projectId: string;
  cardId: string;
  /** The card panel's apply-on-answer, run after "Answer card & resolve" succeeded. */
  onAnswered?: () => void;
}

/** A card's discussion, compact for the card panel. */
export function CardThreads({ projectId, cardId, onAnswered }: CardThreadsProps) {
  return (
    <ThreadList projectId={projectId} targetType="card" targetId={cardId} compact onAnswered={onAnswered} />
  );
}
