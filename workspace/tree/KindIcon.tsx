import { Box, FileText, Layers } from 'lucide-react';
import type { NodeKindName } from './order';

const icons = { product: Box, epic: Layers, feature: FileText } as const;

export function KindIcon({ kind, className = 'size-3.5' }: { kind: NodeKindName; className?: string }) {
  const Icon = icons[kind];
  return <Icon aria-hidden className={`shrink-0 text-zinc-500 dark:text-zinc-400 ${className}`} />;
}
