import { Tooltip } from 'radix-ui';
import { ActionButton } from './ActionButton';
import type { Controls } from './controls';

interface Props {
  controls: Pick<Controls, 'signOff' | 'commit' | 'reopen'>;
  /** The blockers' texts, for the sign-off tooltip. */
  blockerTexts: readonly string[];
  onSignOff(force: boolean, via: 'publish' | 'cloud'): void;
  onCommit(): void;
  onReopen(): void;
}

export function SignOffControls({ controls, blockerTexts, onSignOff, onCommit, onReopen }: Props) {
  const { signOff, commit, reopen } = controls;
  return (
    <>
      {signOff && (
        <Tooltip.Provider delayDuration={300}>
          <Tooltip.Root>
            {/* A disabled button gets no pointer events; the wrapper keeps the tooltip reachable. */}
            <Tooltip.Trigger asChild>
              <span className="inline-flex">
                <ActionButton
                  variant={signOff.outline ? 'outline' : 'primary'}
                  disabled={!signOff.enabled}
                  onClick={() => onSignOff(signOff.force, signOff.via)}
                >
                  {signOff.label}
                </ActionButton>
              </span>
            </Tooltip.Trigger>
            {blockerTexts.length > 0 && (
              <Tooltip.Portal>
                <Tooltip.Content
                  side="bottom"
                  className="z-50 max-w-xs rounded bg-zinc-900 px-2 py-1 text-xs whitespace-pre-line text-white shadow dark:bg-zinc-100 dark:text-zinc-900"
                >
                  {blockerTexts.join('\n')}
                </Tooltip.Content>
              </Tooltip.Portal>
            )}
          </Tooltip.Root>
        </Tooltip.Provider>
      )}
      {commit && (
        <ActionButton variant="primary" disabled={!commit.enabled} onClick={onCommit}>
          Commit
        </ActionButton>
      )}
      {reopen && (
        <ActionButton variant="outline" disabled={!reopen.enabled} onClick={onReopen}>
          Reopen
        </ActionButton>
      )}
    </>
  );
}
