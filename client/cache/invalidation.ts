import type { ChangeNotice } from './events';

/**
 * The key prefixes a change notice refreshes, for a channel opened on project
 * P. Prefixes that need an id the notice lacks are left out; an unknown
 * entity refreshes nothing.
 */
export function noticePrefixes(notice: ChangeNotice, projectId: string): string[][] {
  const { id, nodeId, layerId } = notice;
  const keys: (readonly (string | null | undefined)[])[] = (() => {
    switch (notice.entity) {
      case 'node':
        return [
          ['nodes', projectId],
          ['node', id],
          ['impact', id],
          ['map', projectId],
        ];
      case 'layer':
        return [
          ['nodes', projectId],
          ['node', nodeId],
          ['layer', id],
        ];
      case 'card':
        return [
          ['cards', layerId],
          ['card', id],
          ['inbox', projectId],
          ['layer', layerId],
        ];
      case 'proposal':
        return [
          ['proposals', layerId],
          ['layer', layerId],
        ];
      case 'thread':
        return [['threads', projectId]];
      case 'member':
      case 'project':
        return [['project', projectId], ['projects']];
      case 'run':
        return [['runs', projectId]];
      case 'session':
        return [['sessions', nodeId]];
      case 'pack':
        return [['pack', layerId]];
      default:
        return [];
    }
  })();
  return keys.filter((key): key is string[] => key.every((part) => typeof part === 'string' && part !== ''));
}
