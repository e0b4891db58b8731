import { EpicRecord, FeatureRecord } from '@tarvix/client/model';
import { parse } from 'yaml';
import { z } from 'zod';
import type { IndexEntity, SpecRef } from './types';

// The maps under .tarvix are edited by hand as well as by the inspection, so
// every field is optional and unknown fields are kept.
const Capability = z.looseObject({
  id: z.string(),
  title: z.string().optional(),
  status: z.string().optional(),
  description: z.string().optional(),
  features: z.array(z.string()).optional(),
});
const Domain = z.looseObject({
  id: z.string(),
  title: z.string().optional(),
  capabilities: z.array(Capability).default([]),
});
export const CapabilityMap = z.looseObject({ domains: z.array(Domain).default([]) });
export type CapabilityMap = z.infer<typeof CapabilityMap>;

const Persona = z.looseObject({
  id: z.string(),
  title: z.string().optional(),
  description: z.string().optional(),
});
const Journey = z.looseObject({
  id: z.string(),
  title: z.string().optional(),
  persona: z.string().optional(),
  steps: z.array(z.string()).default([]),
});
const Screen = z.looseObject({
  id: z.string(),
  title: z.string().optional(),
  path: z.string().optional(),
  prototype: z.string().optional(),
  states: z.array(z.string()).optional(),
  description: z.string().optional(),
  status: z.string().optional(),
});
export const JourneyMap = z.looseObject({
  personas: z.array(Persona).default([]),
  journeys: z.array(Journey).default([]),
  screens: z.array(Screen).default([]),
});
export type JourneyMap = z.infer<typeof JourneyMap>;

/** Reads a map file; a missing or malformed file reads as an empty map. */
export function readMap<S extends z.ZodType>(schema: S, text: string | null): z.output<S> {
  const parsed = schema.safeParse((text === null ? null : safeYaml(text)) ?? {});
  return parsed.success ? parsed.data : schema.parse({});
}

/** Ids in the maps may be written bare; the index always uses typed ids. */
export function typed(kind: string, id: string): string {
  return id.includes(':') ? id : `${kind}:${id}`;
}

function specEntity(
  id: string,
  title: string | undefined,
  path: string,
  detail: Record<string, unknown>,
): IndexEntity {
  const kind = id.slice(0, id.indexOf(':'));
  const key = id.slice(kind.length + 1);
  return { id, kind, key, title: title ?? key, path, line: null, refs: 0, source: 'tarvix', detail };
}

export const CAPABILITIES_PATH = '.tarvix/maps/capabilities.yaml';
export const JOURNEYS_PATH = '.tarvix/maps/journeys.yaml';

export function mapEntities(
  capabilities: CapabilityMap,
  journeys: JourneyMap,
  prototypes: Map<string, string>,
): IndexEntity[] {
  const caps = capabilities.domains.flatMap((domain) =>
    domain.capabilities.map((cap) =>
      specEntity(typed('capability', cap.id), cap.title, CAPABILITIES_PATH, {
        domain: typed('domain', domain.id),
        status: cap.status ?? null,
        description: cap.description ?? null,
      }),
    ),
  );
  const personas = journeys.personas.map((p) =>
    specEntity(typed('persona', p.id), p.title, JOURNEYS_PATH, { description: p.description ?? null }),
  );
  const screenIds = new Set<string>();
  const screens = journeys.screens.map((s) => {
    const id = typed('screen', s.id);
    screenIds.add(id);
    return specEntity(id, s.title, JOURNEYS_PATH, {
      status: s.status ?? null,
      description: s.description ?? null,
      prototype: s.prototype ?? prototypes.get(id) ?? null,
      states: s.states ?? [],
      path: s.path ?? null,
    });
  });
  // A prototype folder on its own also declares its screen.
  const protoOnly = [...prototypes]
    .filter(([id]) => !screenIds.has(id))
    .map(([id, path]) => specEntity(id, undefined, path, { prototype: path, states: [] }));
  return [...caps, ...personas, ...screens, ...protoOnly];
}

const TYPED_ID =
  /\b(feature|epic|capability|persona|screen|table|component|endpoint|module):([A-Za-z0-9_./-]*[A-Za-z0-9_])/g;

/** Every typed id on every line of a design document. */
export function findMentions(path: string, text: string): Array<[string, SpecRef]> {
  const found: Array<[string, SpecRef]> = [];
  text.split('\n').forEach((line, i) => {
    for (const match of line.matchAll(TYPED_ID))
      found.push([match[0], { path, line: i + 1, text: line.trim() }]);
  });
  return found;
}

/** `.tarvix/prototypes/<screen>/<file>.html` names the prototype of `screen:<screen>`. */
export function prototypeScreen(path: string): string | null {
  const match = /^\.tarvix\/prototypes\/([^/]+)\/[^/]+\.html?$/i.exec(path);
  return match?.[1] ? `screen:${match[1]}` : null;
}

/** `.tarvix/specs/<slug>/…` belongs to feature or epic `<slug>`. */
export function specSlug(path: string): string | null {
  return /^\.tarvix\/specs\/([a-z0-9]+(?:-[a-z0-9]+)*)\//.exec(path)?.[1] ?? null;
}

const ImpactItem = z.looseObject({ id: z.string(), state: z.string().optional() });
const ImpactFile = z.looseObject({
  capabilities: z.array(ImpactItem).default([]),
  screens: z.array(ImpactItem).default([]),
  entities: z.array(ImpactItem).default([]),
  features: z.array(ImpactItem).default([]),
});

/** The items of a committed impact.yaml, sections in their fixed order. */
export function impactItems(text: string | null): Array<{ id: string; state?: string }> {
  const impact = readMap(ImpactFile, text);
  return [...impact.capabilities, ...impact.screens, ...impact.entities, ...impact.features].map((item) =>
    item.state === undefined ? { id: item.id } : { id: item.id, state: item.state },
  );
}

/** `.tarvix/specs/<slug>/impact.yaml` holds the committed impact of feature `<slug>`. */
export function impactSlug(path: string): string | null {
  return /^\.tarvix\/specs\/([a-z0-9]+(?:-[a-z0-9]+)*)\/impact\.yaml$/.exec(path)?.[1] ?? null;
}

/**
 * A folder under .tarvix/specs is an epic when it holds an epic record, else a
 * feature; the record, when readable, gives the title and status.
 */
export function specNode(
  slug: string,
  path: string,
  epicText: string | null,
  featureText: string | null,
): IndexEntity {
  const epic = epicText === null ? null : EpicRecord.safeParse(safeYaml(epicText));
  if (epic?.success) {
    return specEntity(`epic:${slug}`, epic.data.title, path, {
      status: epic.data.status,
      features: epic.data.features,
    });
  }
  const feature = featureText === null ? null : FeatureRecord.safeParse(safeYaml(featureText));
  const record = feature?.success ? feature.data : null;
  return specEntity(`feature:${slug}`, record?.title, path, {
    status: record?.status ?? null,
    epic: record?.epic ?? null,
    branch: record?.branch ?? null,
  });
}

function safeYaml(text: string): unknown {
  try {
    return parse(text);
  } catch {
    return null;
  }
}
