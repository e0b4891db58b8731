import type { ThreadTargetType } from '@tarvix/client/model';
import { CircleCheck, RotateCcw } from 'lucide-react';
import { Button, Menu, MenuContent, MenuItem, MenuTrigger, Tooltip } from '../ui';
import { type ResolveChoice, resolveItems } from './rules';
import { REOPEN, RESOLVE } from './text';

interface Props {
  resolved: boolean;
  targetType: ThreadTargetType;
  /** The agent's progress line is showing. */
  replying: boolean;
  onReopen(): void;
  onChoose(choice: ResolveChoice): void;
}

/** Reopen on a resolved thread; on an open one, a menu of the ways to resolve it. */
export function ResolveControl({ resolved, targetType, replying, onReopen, onChoose }: Props) {
  if (resolved) {
    return (
      <Tooltip content={REOPEN}>
        <Button variant="ghost" size="icon" aria-label={REOPEN} onClick={onReopen}>
          <RotateCcw aria-hidden className="size-4" />
        </Button>
      </Tooltip>
    );
  }
  return (
    <Menu>
      <Tooltip content={RESOLVE}>
        <MenuTrigger asChild>
          <Button variant="ghost" size="icon" aria-label={RESOLVE}>
            <CircleCheck aria-hidden className="size-4" />
          </Button>
        </MenuTrigger>
      </Tooltip>
      <MenuContent align="end">
        {resolveItems(targetType, replying).map((item) => (
          <MenuItem key={item.choice} disabled={item.disabled} onSelect={() => onChoose(item.choice)}>
            {item.label}
          </MenuItem>
        ))}
      </MenuContent>
    </Menu>
  );
}
