import { IMPACT_SECTIONS, type Impact, type ImpactItem } from '@tarvix/client/model';
import { type CapabilityMap, type JourneyMap, typed } from './maps';
import type { IndexEntity } from './types';

export interface MapFeature {
  id: string;
  slug: string;
  title: string;
  status: string;
  impact: Impact | null;
}

/** The capability map by domain, the features on it, and personas, journeys and screens. */
export function buildMap(
  capabilities: CapabilityMap,
  journeys: JourneyMap,
  screens: IndexEntity[],
  features: MapFeature[],
) {
  const domains = capabilities.domains.map((domain) => ({
    id: domain.id,
    title: domain.title ?? domain.id,
    capabilities: domain.capabilities.map((cap) => ({
      ...cap,
      id: typed('capability', cap.id),
      title: cap.title ?? cap.id,
      features: cap.features ?? [],
    })),
  }));
  const mapped = new Set(domains.flatMap((domain) => domain.capabilities.map((cap) => cap.id)));
  const featureRows = features.map((feature) => ({
    id: feature.id,
    slug: feature.slug,
    title: feature.title,
    status: feature.status,
    capabilities: (feature.impact?.capabilities ?? []).map((item) => ({ id: item.id })),
  }));
  const unmapped = [
    ...new Set(
      featureRows.flatMap((f) => f.capabilities.map((cap) => cap.id)).filter((id) => !mapped.has(id)),
    ),
  ];
  return {
    domains,
    unmapped,
    features: featureRows,
    journeys: {
      personas: journeys.personas.map((p) => ({ ...p, id: typed('persona', p.id) })),
      journeys: journeys.journeys.map((j) => ({
        ...j,
        ...(j.persona ? { persona: typed('persona', j.persona) } : {}),
      })),
    },
    screens: screens.map((s) => ({
      id: s.id,
      title: s.title,
      detail: { prototype: s.detail.prototype ?? undefined, states: s.detail.states ?? [] },
    })),
  };
}

/** The section of the impact a typed id belongs to, by its kind. */
export function sectionOf(id: string): (typeof IMPACT_SECTIONS)[number] {
  const kind = id.slice(0, id.indexOf(':'));
  if (kind === 'capability') return 'capabilities';
  if (kind === 'screen') return 'screens';
  if (kind === 'feature') return 'features';
  return 'entities';
}

function resolveItem(section: string, item: ImpactItem, known: Map<string, IndexEntity>) {
  const entity = known.get(item.id);
  const resolved = entity ? 'existing' : 'planned';
  const mismatch =
    item.state === 'existing' && !entity
      ? 'missing'
      : item.state === 'planned' && entity
        ? 'exists'
        : undefined;
  return {
    id: item.id,
    section,
    state: item.state,
    change: item.change,
    relation: item.relation,
    resolved,
    ...(mismatch ? { mismatch } : {}),
    ...(entity ? { entity: { path: entity.path, line: entity.line, detail: entity.detail } } : {}),
  };
}

/** Each impact item against the index, in section order, and the ids the feature's documents name but the impact lacks. */
export function resolveImpact(impact: Impact, entities: IndexEntity[], mentioned: string[]) {
  const known = new Map(entities.map((e) => [e.id, e]));
  const resolved = IMPACT_SECTIONS.flatMap((section) =>
    impact[section].map((item) => resolveItem(section, item, known)),
  );
  const listed = new Set(IMPACT_SECTIONS.flatMap((section) => impact[section].map((item) => item.id)));
  const suggestions = [...new Set(mentioned)].filter((id) => !listed.has(id)).map((id) => ({ id }));
  return { resolved, suggestions };
}

/** Typed ids that a feature's own documents mention, other than the feature itself. */
export function mentionedBy(mentions: Record<string, Array<{ path: string }>>, slug: string): string[] {
  const folder = `.tarvix/specs/${slug}/`;
  return Object.entries(mentions)
    .filter(([id, refs]) => id !== `feature:${slug}` && refs.some((ref) => ref.path.startsWith(folder)))
    .map(([id]) => id);
}
