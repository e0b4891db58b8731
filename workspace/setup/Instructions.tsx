import { Button } from '../ui';
import { CommandBox } from './CommandBox';
import { instructions } from './instructions';

export interface InstructionsProps {
  checkId: string;
  platform: string;
  claudeLoginCommand: string;
  onLinkRepository: () => void;
}

export function Instructions({ checkId, platform, claudeLoginCommand, onLinkRepository }: InstructionsProps) {
  return (
    <div className="flex flex-col gap-2">
      {instructions(checkId, platform, claudeLoginCommand).map((piece, index) => {
        const key = `${piece.kind}-${index}`;
        switch (piece.kind) {
          case 'text':
            return <p key={key}>{piece.text}</p>;
          case 'command':
            return <CommandBox key={key} command={piece.command} />;
          case 'rich':
            return (
              <p key={key}>
                {piece.parts.map((part, i) =>
                  typeof part === 'string' ? (
                    part
                  ) : (
                    <code key={`${part.code}-${i}`} className="font-mono text-xs">
                      {part.code}
                    </code>
                  ),
                )}
              </p>
            );
          default:
            return (
              <div key={key}>
                <Button variant="outline" size="sm" onClick={onLinkRepository}>
                  Link repository
                </Button>
              </div>
            );
        }
      })}
    </div>
  );
}
