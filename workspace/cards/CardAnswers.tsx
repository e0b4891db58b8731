import { useQuery } from '@tanstack/react-query';
import { useApi } from '@tarvix/client/api';
import { queries } from '@tarvix/client/cache';
import { describeError } from '@tarvix/client/errors';
import type { Card, Member } from '@tarvix/client/model';
import { answerLabel } from './rules';

interface Props {
  card: Pick<Card, 'id' | 'body'>;
  members: readonly Member[];
}

/** The card's context and its answers, read from the card's own record while the panel is open. */
export function CardAnswers({ card, members }: Props) {
  const { api } = useApi();
  const detail = useQuery(queries.card(api, card.id));
  const answers = detail.data?.answers ?? [];
  return (
    <>
      {card.body !== '' && (
        <p className="whitespace-pre-wrap text-xs text-zinc-500 dark:text-zinc-400">{card.body}</p>
      )}
      {detail.error && !detail.data && <p className="text-xs text-zinc-500">{describeError(detail.error)}</p>}
      {answers.length > 0 && (
        <ul aria-label="Answers" className="flex flex-col gap-1.5">
          {answers.map((answer) => (
            <li key={answer.id} className="text-sm">
              <span className="block text-xs font-medium text-zinc-500 dark:text-zinc-400">
                {answerLabel(answer, members)}
              </span>
              <span className="whitespace-pre-wrap">{answer.body}</span>
            </li>
          ))}
        </ul>
      )}
    </>
  );
}
