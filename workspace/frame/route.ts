import { parseRoute, type RouteRecord, readStore, storeKeys, writeStore } from '@tarvix/client/cache';

export type Route = RouteRecord;

export function readRoute(projectId: string): Route {
  return parseRoute(readStore(storeKeys.route(projectId)));
}

export function writeRoute(projectId: string, route: Route): void {
  writeStore(storeKeys.route(projectId), JSON.stringify(route));
}
