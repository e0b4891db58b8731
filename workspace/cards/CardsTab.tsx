import { useQuery } from '@tanstack/react-query';
import { createCards, useApi } from '@tarvix/client/api';
import { queries, useAction } from '@tarvix/client/cache';
import { describeError } from '@tarvix/client/errors';
import type { Layer, Node } from '@tarvix/client/model';
import { useState } from 'react';
import { toast } from 'sonner';
import { Button } from '../ui';
import { useApplyOnAnswer } from './applyOnAnswer';
import { CardPanel } from './CardPanel';
import { NewCardForm, type NewCardInput } from './NewCardForm';
import {
  NO_CARDS,
  newCardProblem,
  newCardsBody,
  showClosedLabel,
  targetChoices,
  visibleCards,
} from './rules';

interface Props {
  projectId: string;
  node: Node;
  layer: Pick<Layer, 'id' | 'kind'>;
  /** The route's card: it starts expanded. */
  cardId: string | undefined;
}

/** Expansion, typed texts and the toggle live here, so they go when another side tab is chosen. */
export function CardsTab({ projectId, node, layer, cardId }: Props) {
  const { api } = useApi();
  const cards = useQuery(queries.cards(api, layer.id));
  const members = useQuery(queries.project(api, projectId)).data?.members ?? [];
  const applyOnAnswer = useApplyOnAnswer({ projectId, nodeId: node.id, layerId: layer.id });
  const [showClosed, setShowClosed] = useState(false);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(() => new Set(cardId ? [cardId] : []));
  // A new focused card from the route opens too, without closing what the user opened.
  const [focusSeen, setFocusSeen] = useState(cardId);
  if (focusSeen !== cardId) {
    setFocusSeen(cardId);
    if (cardId) setExpanded((open) => new Set(open).add(cardId));
  }

  const add = useAction((input: NewCardInput) =>
    createCards(api, newCardsBody({ ...input, layerId: layer.id, loaded: cards.data?.length ?? 0 })),
  );
  const onAdd = async (input: NewCardInput) => {
    const problem = newCardProblem(input.title, input.body);
    if (problem) {
      toast.error(problem);
      return false;
    }
    return add.mutateAsync(input).then(
      () => true,
      () => false,
    );
  };

  const toggle = (id: string) =>
    setExpanded((open) => {
      const next = new Set(open);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  const shown = visibleCards(cards.data ?? [], showClosed);
  return (
    <div className="flex flex-col gap-2 p-2">
      <NewCardForm
        layerId={layer.id}
        targets={targetChoices(node, layer)}
        pending={add.isPending}
        onAdd={onAdd}
      />
      {cards.error && !cards.data && <p className="text-sm text-zinc-500">{describeError(cards.error)}</p>}
      {cards.data && (
        <>
          {shown.length === 0 ? (
            <p className="px-1 text-sm text-zinc-500">{NO_CARDS}</p>
          ) : (
            shown.map((card) => (
              <CardPanel
                key={card.id}
                projectId={projectId}
                card={card}
                members={members}
                expanded={expanded.has(card.id)}
                onToggle={() => toggle(card.id)}
                focused={card.id === cardId}
                onAnswered={applyOnAnswer}
              />
            ))
          )}
          <Button variant="link" size="sm" className="self-start" onClick={() => setShowClosed((s) => !s)}>
            {showClosedLabel(showClosed)}
          </Button>
        </>
      )}
    </div>
  );
}
