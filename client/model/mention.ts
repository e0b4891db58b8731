import { type LayerKind, LayerKind as LayerKindSchema } from './enums';

export const AGENT_MENTION_PATTERN = /(?:^|[^\w@])@(agent|business-agent|ux-agent|technical-agent)\b/gi;

/** A layer-specific mention wins over a plain `@agent`, wherever each stands. */
export function mentionedAgent(text: string): LayerKind | 'agent' | null {
  let plain = false;
  for (const match of text.matchAll(new RegExp(AGENT_MENTION_PATTERN.source, 'gi'))) {
    const name = (match[1] ?? '').toLowerCase().replace(/-agent$/, '');
    const kind = LayerKindSchema.safeParse(name);
    if (kind.success) return kind.data;
    plain = true;
  }
  return plain ? 'agent' : null;
}
