import { ChevronDown } from 'lucide-react';
import { DropdownMenu } from 'radix-ui';
import { serverHostName } from './text';

export interface HeaderProps {
  projectName: string | undefined;
  userName: string;
  isOrgAdmin: boolean;
  repoText: string;
  serverUrl: string;
  live: boolean;
  hostHealthy: boolean;
  onSwitch: () => void;
  onMembers: () => void;
  onUsers: () => void;
  onSetup: () => void;
  onRepo: () => void;
  onSignOut: () => void;
}

const itemStyle =
  'cursor-pointer rounded px-2 py-1 outline-none data-[highlighted]:bg-zinc-100 dark:data-[highlighted]:bg-zinc-800';

function Indicator({ label, on }: { label: string; on: boolean }) {
  return (
    <span title={label} className="flex items-center gap-1.5 text-xs text-zinc-600 dark:text-zinc-400">
      <span
        aria-hidden
        className={`inline-block size-2 rounded-full ${on ? 'bg-green-500' : 'bg-red-500'}`}
        data-state={on ? 'on' : 'off'}
      />
      {label}
    </span>
  );
}

export function Header(props: HeaderProps) {
  return (
    <header className="flex h-11 shrink-0 items-center gap-3 border-zinc-200 border-b px-3 dark:border-zinc-800">
      <DropdownMenu.Root>
        <DropdownMenu.Trigger className="flex items-center gap-1 rounded px-2 py-1 font-semibold text-sm hover:bg-zinc-100 focus-visible:outline-2 focus-visible:outline-sky-500 dark:hover:bg-zinc-800">
          {props.projectName ?? '…'}
          <ChevronDown aria-hidden className="size-3.5" />
        </DropdownMenu.Trigger>
        <DropdownMenu.Portal>
          <DropdownMenu.Content
            align="start"
            className="z-50 min-w-48 rounded border border-zinc-200 bg-white p-1 text-sm shadow-lg dark:border-zinc-800 dark:bg-zinc-900 dark:text-zinc-100"
          >
            <DropdownMenu.Item className={itemStyle} onSelect={props.onSwitch}>
              Switch project
            </DropdownMenu.Item>
            <DropdownMenu.Item className={itemStyle} onSelect={props.onMembers}>
              Members
            </DropdownMenu.Item>
            {props.isOrgAdmin && (
              <DropdownMenu.Item className={itemStyle} onSelect={props.onUsers}>
                Users
              </DropdownMenu.Item>
            )}
            <DropdownMenu.Item className={itemStyle} onSelect={props.onSetup}>
              Setup check
            </DropdownMenu.Item>
            <DropdownMenu.Separator className="my-1 h-px bg-zinc-200 dark:bg-zinc-800" />
            <DropdownMenu.Item className={itemStyle} onSelect={props.onSignOut}>
              {`Sign out ${props.userName}`}
            </DropdownMenu.Item>
          </DropdownMenu.Content>
        </DropdownMenu.Portal>
      </DropdownMenu.Root>
      <button
        type="button"
        onClick={props.onRepo}
        className="rounded px-2 py-1 font-mono text-xs text-zinc-700 hover:bg-zinc-100 focus-visible:outline-2 focus-visible:outline-sky-500 dark:text-zinc-300 dark:hover:bg-zinc-800"
      >
        {props.repoText}
      </button>
      <div className="ml-auto flex items-center gap-4">
        <Indicator label={serverHostName(props.serverUrl)} on={props.live} />
        <Indicator label="host" on={props.hostHealthy} />
      </div>
    </header>
  );
}
