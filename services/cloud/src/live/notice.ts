/** Kinds of record a change notice can name; the client invalidates its queries by them. */
export type NoticeEntity =
  'node' | 'layer' | 'card' | 'proposal' | 'thread' | 'member' | 'project' | 'run' | 'session' | 'pack';

export interface Notice {
  entity: NoticeEntity;
  id: string;
  nodeId?: string;
  layerId?: string;
}

/** A notice with the project whose channels receive it. */
export interface ProjectNotice {
  projectId: string;
  notice: Notice;
}
