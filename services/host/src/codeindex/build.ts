import { lstat, readFile } from 'node:fs/promises';
import { gitOk } from '../git/run';
import { revParse } from '../repo/checkout';
import { confine } from '../repo/paths';
import { parseCodeFile, rendersComponent } from './code';
import {
  CAPABILITIES_PATH,
  CapabilityMap,
  findMentions,
  impactItems,
  impactSlug,
  JOURNEYS_PATH,
  JourneyMap,
  mapEntities,
  prototypeScreen,
  readMap,
  specNode,
  specSlug,
} from './maps';
import type { CodeIndex, ImpactEntry, IndexEntity, SpecRef } from './types';

const SKIP = /(^|\/)(node_modules|dist|build|vendor|coverage)\//;
const INDEXED = /\.(ts|tsx|js|jsx|mjs|cjs|py|go|rb|sql)$/i;
/** Generated or bundled files are not where anything is declared. */
const MAX_FILE = 512 * 1024;

/** Reads a tracked file, skipping symlinks and anything too large to be hand-written. */
export async function readTracked(root: string, path: string): Promise<string | null> {
  const full = confine(root, path);
  if (!full) return null;
  try {
    const info = await lstat(full);
    if (!info.isFile() || info.size > MAX_FILE) return null;
    return await readFile(full, 'utf8');
  } catch {
    return null;
  }
}

export async function buildIndex(root: string): Promise<CodeIndex> {
  const head = await revParse(root, 'HEAD');
  const files = (await gitOk(root, ['ls-files', '-z']))
    .split('\0')
    .filter((file) => file && !SKIP.test(file));

  const code: IndexEntity[] = [];
  const texts = new Map<string, string>();
  for (const path of files.filter((file) => INDEXED.test(file))) {
    const text = await readTracked(root, path);
    if (text === null) continue;
    texts.set(path, text);
    code.push(...parseCodeFile(path, text));
  }
  for (const component of code.filter((e) => e.kind === 'component')) {
    component.detail.usedIn = [...texts]
      .filter(([path, text]) => path !== component.path && rendersComponent(text, component.title))
      .map(([path]) => path);
  }

  const prototypes = new Map<string, string>();
  for (const path of files) {
    const screen = prototypeScreen(path);
    if (screen && !prototypes.has(screen)) prototypes.set(screen, path);
  }
  const capabilities = readMap(CapabilityMap, await readTracked(root, CAPABILITIES_PATH));
  const journeys = readMap(JourneyMap, await readTracked(root, JOURNEYS_PATH));
  const spec = mapEntities(capabilities, journeys, prototypes);

  const mentions: Record<string, SpecRef[]> = {};
  const slugs = new Map<string, string>();
  for (const path of files) {
    const slug = specSlug(path);
    if (slug && !slugs.has(slug)) slugs.set(slug, path);
  }
  for (const path of files.filter((file) => file.startsWith('.tarvix/') && file.endsWith('.md'))) {
    const text = await readTracked(root, path);
    if (text === null) continue;
    for (const [id, ref] of findMentions(path, text)) {
      const list = mentions[id] ?? [];
      list.push(ref);
      mentions[id] = list;
    }
  }
  const features: IndexEntity[] = [];
  for (const [slug, path] of slugs) {
    const folder = `.tarvix/specs/${slug}`;
    const [epic, feature] = [
      await readTracked(root, `${folder}/epic.yaml`),
      await readTracked(root, `${folder}/feature.yaml`),
    ];
    features.push(specNode(slug, path, epic, feature));
  }

  const impacts: Record<string, ImpactEntry[]> = {};
  for (const path of files) {
    const slug = impactSlug(path);
    if (slug) impacts[`feature:${slug}`] = impactItems(await readTracked(root, path));
  }

  const byId = new Map<string, IndexEntity>();
  for (const entity of [...spec, ...features, ...code]) if (!byId.has(entity.id)) byId.set(entity.id, entity);
  const entities = [...byId.values()].map((entity) => ({
    ...entity,
    refs: mentions[entity.id]?.length ?? 0,
  }));
  return { builtAt: new Date().toISOString(), head, entities, mentions, impacts };
}

export function countKinds(entities: readonly IndexEntity[]): Record<string, number> {
  const counts: Record<string, number> = {};
  for (const entity of entities) counts[entity.kind] = (counts[entity.kind] ?? 0) + 1;
  return counts;
}
