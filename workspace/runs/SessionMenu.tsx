import { useQuery } from '@tanstack/react-query';
import { compactSession, openSession, updateSession, useApi } from '@tarvix/client/api';
import { queries, useAction } from '@tarvix/client/cache';
import type { SessionChange } from '@tarvix/client/model';
import { Check, ChevronDown } from 'lucide-react';
import { DropdownMenu as M } from 'radix-ui';
import { toast } from 'sonner';
import { Button, cn, Menu, MenuContent, MenuItem, MenuLabel, MenuSeparator, MenuTrigger } from '../ui';
import { APPLYING_IN_NEW_SESSION, isWarm, KEEP_WARM_CHOICES, keepWarmValue, sessionLook } from './session';
import { useTick } from './useTick';

const DOT_COLOURS = { amber: 'bg-amber-500', green: 'bg-green-500', grey: 'bg-zinc-400' } as const;
const CHECKABLE =
  'relative flex cursor-default select-none items-center rounded py-1.5 pr-2 pl-7 outline-none data-[highlighted]:bg-zinc-100 dark:data-[highlighted]:bg-zinc-800';

interface Props {
  projectId: string;
  nodeId: string;
  layerId: string;
  busy: boolean;
}

/** The layer's warm agent session: its state at a glance, and the means to start, compact, tune or end it. */
export function SessionMenu({ projectId, nodeId, layerId, busy }: Props) {
  const { api, hostApi } = useApi();
  const session = useQuery(queries.session(api, nodeId, layerId)).data ?? null;
  useTick(15_000);
  const look = sessionLook(session, Date.now());
  const open = useAction(() => openSession(hostApi, projectId, layerId), {
    onSuccess: (reply) => {
      if (reply.autoApplyRunId) toast.info(APPLYING_IN_NEW_SESSION);
    },
  });
  const compact = useAction(() => compactSession(hostApi, projectId, layerId));
  const change = useAction((body: SessionChange) =>
    session ? updateSession(api, session.id, body) : Promise.resolve(),
  );

  return (
    <Menu>
      <MenuTrigger asChild>
        <Button variant="outline" size="sm" aria-label={`Session: ${look.label}`}>
          <span
            aria-hidden
            className={cn('h-2 w-2 rounded-full', DOT_COLOURS[look.dot])}
            data-dot={look.dot}
          />
          {look.label}
          <ChevronDown aria-hidden className="h-3.5 w-3.5 opacity-60" />
        </Button>
      </MenuTrigger>
      <MenuContent align="end" className="w-64">
        <p className="px-2 py-1.5 text-xs text-zinc-500">{look.explanation}</p>
        <MenuSeparator />
        {session && isWarm(session) ? (
          <>
            <MenuItem className="pl-7" disabled={busy || compact.isPending} onSelect={() => compact.mutate()}>
              Compact now
            </MenuItem>
            <M.CheckboxItem
              className={CHECKABLE}
              checked={session.autoCompact}
              onCheckedChange={(checked) => change.mutate({ autoCompact: checked === true })}
            >
              <M.ItemIndicator className="absolute left-2">
                <Check className="h-3.5 w-3.5" />
              </M.ItemIndicator>
              Auto-compact before expiry
            </M.CheckboxItem>
            <MenuSeparator />
            <MenuLabel>Keep warm for</MenuLabel>
            <M.RadioGroup
              value={keepWarmValue(session.ttlMs)}
              onValueChange={(value) => change.mutate({ ttlMs: Number(value) })}
            >
              {KEEP_WARM_CHOICES.map((choice) => (
                <M.RadioItem key={choice.ttlMs} value={String(choice.ttlMs)} className={CHECKABLE}>
                  <M.ItemIndicator className="absolute left-2">
                    <Check className="h-3.5 w-3.5" />
                  </M.ItemIndicator>
                  {choice.minutes} minutes
                </M.RadioItem>
              ))}
            </M.RadioGroup>
            <MenuSeparator />
            <MenuItem className="pl-7" onSelect={() => change.mutate({ status: 'closed' })}>
              End session
            </MenuItem>
          </>
        ) : (
          <MenuItem className="pl-7" disabled={busy || open.isPending} onSelect={() => open.mutate()}>
            Start session
          </MenuItem>
        )}
      </MenuContent>
    </Menu>
  );
}
