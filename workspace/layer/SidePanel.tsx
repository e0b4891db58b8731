import { type ReactNode, useState } from 'react';
import { shortCount } from '../frame/navigation';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '../ui';

export type SideTab = 'cards' | 'proposals' | 'threads' | 'runs';

export function proposalsTabLabel(pending: number): string {
  return pending > 0 ? `Proposals (${shortCount(pending)})` : 'Proposals';
}

interface Props {
  pendingProposals: number;
  /** Built only while its tab is selected, so leaving a tab drops its state. */
  content: Record<SideTab, () => ReactNode>;
}

export function SidePanel({ pendingProposals, content }: Props) {
  const [tab, setTab] = useState<SideTab>('cards');
  const tabs: [SideTab, string][] = [
    ['cards', 'Cards'],
    ['proposals', proposalsTabLabel(pendingProposals)],
    ['threads', 'Threads'],
    ['runs', 'Runs'],
  ];
  return (
    <Tabs
      value={tab}
      onValueChange={(v) => setTab(tabs.find(([value]) => value === v)?.[0] ?? 'cards')}
      className="flex min-h-0 flex-1 flex-col"
    >
      <TabsList aria-label="Layer panel" className="flex shrink-0 px-2">
        {tabs.map(([value, label]) => (
          <TabsTrigger key={value} value={value}>
            {label}
          </TabsTrigger>
        ))}
      </TabsList>
      <TabsContent key={tab} value={tab} className="min-h-0 flex-1 overflow-auto pt-0">
        {content[tab]()}
      </TabsContent>
    </Tabs>
  );
}
