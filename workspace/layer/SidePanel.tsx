import { Tabs } from 'radix-ui';
import { type ReactNode, useState } from 'react';

export type SideTab = 'cards' | 'proposals' | 'threads' | 'runs';

export function proposalsTabLabel(pending: number): string {
  return pending > 0 ? `Proposals (${pending})` : 'Proposals';
}

interface Props {
  pendingProposals: number;
  /** Built only while its tab is selected, so leaving a tab drops its state. */
  content: Record<SideTab, () => ReactNode>;
}

const TAB =
  'flex-1 border-b-2 border-transparent px-2 py-1.5 text-sm text-zinc-600 data-[state=active]:border-zinc-900 data-[state=active]:text-zinc-900 dark:text-zinc-400 dark:data-[state=active]:border-zinc-100 dark:data-[state=active]:text-zinc-100';

export function SidePanel({ pendingProposals, content }: Props) {
  const [tab, setTab] = useState<SideTab>('cards');
  const tabs: [SideTab, string][] = [
    ['cards', 'Cards'],
    ['proposals', proposalsTabLabel(pendingProposals)],
    ['threads', 'Threads'],
    ['runs', 'Runs'],
  ];
  return (
    <Tabs.Root
      value={tab}
      onValueChange={(v) => setTab(tabs.find(([value]) => value === v)?.[0] ?? 'cards')}
      className="flex min-h-0 flex-1 flex-col"
    >
      <Tabs.List
        aria-label="Layer panel"
        className="flex shrink-0 border-b border-zinc-200 dark:border-zinc-800"
      >
        {tabs.map(([value, label]) => (
          <Tabs.Trigger key={value} value={value} className={TAB}>
            {label}
          </Tabs.Trigger>
        ))}
      </Tabs.List>
      <Tabs.Content key={tab} value={tab} className="min-h-0 flex-1 overflow-auto">
        {content[tab]()}
      </Tabs.Content>
    </Tabs.Root>
  );
}
