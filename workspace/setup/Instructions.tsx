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
                <button
                  type="button"
                  onClick={onLinkRepository}
                  className="rounded border border-zinc-300 px-2 py-0.5 text-xs hover:bg-zinc-100 dark:border-zinc-700 dark:hover:bg-zinc-800"
                >
                  Link repository
                </button>
              </div>
            );
        }
      })}
    </div>
  );
}
