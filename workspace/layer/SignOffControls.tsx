import { Button, Tooltip } from '../ui';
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
  const button = signOff && (
    <Button
      size="sm"
      variant={signOff.outline ? 'outline' : 'primary'}
      disabled={!signOff.enabled}
      onClick={() => onSignOff(signOff.force, signOff.via)}
    >
      {signOff.label}
    </Button>
  );
  return (
    <>
      {button &&
        (blockerTexts.length > 0 ? (
          <Tooltip content={<span className="whitespace-pre-line">{blockerTexts.join('\n')}</span>}>
            {/* A disabled button gets no pointer events; the wrapper keeps the tooltip reachable. */}
            <span className="inline-flex">{button}</span>
          </Tooltip>
        ) : (
          button
        ))}
      {commit && (
        <Button size="sm" disabled={!commit.enabled} onClick={onCommit}>
          Commit
        </Button>
      )}
      {reopen && (
        <Button size="sm" variant="outline" disabled={!reopen.enabled} onClick={onReopen}>
          Reopen
        </Button>
      )}
    </>
  );
}
