import { useQuery } from '@tanstack/react-query';
import { useApi } from '@tarvix/client/api';
import { queries, useRunEvents } from '@tarvix/client/cache';
import { Loader2 } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { toast } from 'sonner';
import { runKindLabel } from './labels';
import { claimAnnouncement, endToast, firstRunning, followedView } from './strip';

interface Props {
  projectId: string;
  layerId: string;
}

interface Followed {
  id: string;
  kind: string;
}

/** The layer's running run, live, one run at a time. */
export function RunStrip({ projectId, layerId }: Props) {
  const { api } = useApi();
  const runs = useQuery(queries.runs(api, projectId, layerId)).data ?? [];
  const running = firstRunning(runs);
  const [followed, setFollowed] = useState<Followed | null>(null);
  // Runs whose end this page has seen: the list may still show them running for
  // a moment, and following them again would only replay their end.
  const ended = useRef(new Set<string>());

  useEffect(() => {
    if (running && running.id !== followed?.id && !ended.current.has(running.id)) {
      setFollowed({ id: running.id, kind: running.kind });
    }
  }, [running, followed]);

  if (!followed) return null;
  return (
    <FollowedRun
      key={followed.id}
      run={followed}
      anyRunning={running !== null}
      onEnd={() => {
        ended.current.add(followed.id);
        setFollowed(null);
      }}
    />
  );
}

interface FollowedProps {
  run: Followed;
  anyRunning: boolean;
  onEnd(): void;
}

function FollowedRun({ run, anyRunning, onEnd }: FollowedProps) {
  const { events } = useRunEvents(run.id);
  const view = followedView(events);
  const label = runKindLabel(run.kind);
  const done = view.done;

  useEffect(() => {
    if (!done || done.status === 'unknown') return;
    if (claimAnnouncement(run.id)) {
      const { kind, text } = endToast(label, done, events);
      toast[kind](text);
    }
    onEnd();
  }, [done, run.id, label, events, onEnd]);

  const box = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (box.current) box.current.scrollTop = box.current.scrollHeight;
  }, [view.text]);

  if (view.elsewhere && !anyRunning) return null;
  return (
    <section
      aria-label="Run progress"
      aria-live="polite"
      className="shrink-0 border-t border-zinc-200 px-4 py-2 text-xs dark:border-zinc-800"
    >
      <div className="flex items-center gap-2">
        <Loader2 aria-hidden className="h-3.5 w-3.5 animate-spin text-zinc-500" />
        <span className="font-medium">{label}</span>
        <span className="truncate text-zinc-500">
          {view.elsewhere ? 'running on another machine' : view.words}
        </span>
      </div>
      {view.text !== '' && (
        <div
          ref={box}
          data-testid="run-output"
          className="mt-1 max-h-16 overflow-auto whitespace-pre-wrap rounded bg-zinc-50 px-2 py-1 font-mono text-zinc-600 dark:bg-zinc-900 dark:text-zinc-400"
        >
          {view.text}
        </div>
      )}
    </section>
  );
}
