import type { Db, Statements } from './db/connection';
import type { Hub } from './live/hub';
import type { Notice, ProjectNotice } from './live/notice';
import type { Outbox } from './outbox';

export interface Services {
  db: Db;
  sql: Statements;
  hub: Hub;
  outbox: Outbox;
  now: () => Date;
}

/** The signed-in caller of a request. */
export interface Caller {
  id: string;
  tenantId: string;
  email: string;
  name: string;
  isAdmin: boolean;
  tokenHash: string;
  tokenKind: 'session' | 'access';
}

/** Collects the notices of one change; they go out only after it commits. */
export class Notices {
  readonly list: ProjectNotice[] = [];
  add(projectId: string, notice: Notice): void {
    this.list.push({ projectId, notice });
  }
}

/**
 * Runs one change in one transaction: either all of it is stored or none, and
 * the channels hear of it only once it is stored.
 */
export function change<T>(services: Services, work: (notices: Notices) => T): T {
  const notices = new Notices();
  const result = services.db.transaction(() => work(notices))();
  services.hub.publish(notices.list);
  return result;
}
