import { ChevronDown } from 'lucide-react';
import { Menu, MenuContent, MenuItem, MenuSeparator, MenuTrigger, Tooltip } from '../ui';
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

function Indicator({ label, on }: { label: string; on: boolean }) {
  return (
    <Tooltip content={label}>
      <span className="flex items-center gap-1.5 text-xs text-zinc-600 dark:text-zinc-400">
        <span
          aria-hidden
          className={`inline-block size-2 rounded-full ${on ? 'bg-green-500' : 'bg-red-500'}`}
          data-state={on ? 'on' : 'off'}
        />
        {label}
      </span>
    </Tooltip>
  );
}

export function Header(props: HeaderProps) {
  return (
    <header className="flex h-11 shrink-0 items-center gap-3 border-zinc-200 border-b px-3 dark:border-zinc-800">
      <Menu>
        <MenuTrigger className="flex items-center gap-1 rounded px-2 py-1 font-semibold text-sm hover:bg-zinc-100 focus-visible:outline-2 focus-visible:outline-sky-500 dark:hover:bg-zinc-800">
          {props.projectName ?? '…'}
          <ChevronDown aria-hidden className="size-3.5" />
        </MenuTrigger>
        <MenuContent>
          <MenuItem onSelect={props.onSwitch}>Switch project</MenuItem>
          <MenuItem onSelect={props.onMembers}>Members</MenuItem>
          {props.isOrgAdmin && <MenuItem onSelect={props.onUsers}>Users</MenuItem>}
          <MenuItem onSelect={props.onSetup}>Setup check</MenuItem>
          <MenuSeparator />
          <MenuItem onSelect={props.onSignOut}>{`Sign out ${props.userName}`}</MenuItem>
        </MenuContent>
      </Menu>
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
