import type { HostContext } from '../context';
import { IndexCache } from './cache';

const caches = new WeakMap<HostContext, IndexCache>();

/** One index cache per running host, shared by the plain and authenticated routes. */
export function indexCache(ctx: HostContext): IndexCache {
  let cache = caches.get(ctx);
  if (!cache) {
    cache = new IndexCache(ctx.state.file);
    caches.set(ctx, cache);
  }
  return cache;
}
