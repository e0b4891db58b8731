/** One entry of the checkout's index. */
export interface IndexEntity {
  id: string;
  kind: string;
  key: string;
  title: string;
  path: string | null;
  line: number | null;
  refs: number;
  source: 'code' | 'tarvix';
  detail: Record<string, unknown>;
}

export interface SpecRef {
  path: string;
  line: number;
  text: string;
}

export interface CodeIndex {
  builtAt: string;
  head: string | null;
  entities: IndexEntity[];
  /** Mentions of typed ids in the design documents under .tarvix. */
  mentions: Record<string, SpecRef[]>;
  /** Items of each committed feature impact, by the feature's typed id. */
  impacts: Record<string, ImpactEntry[]>;
}

export interface ImpactEntry {
  id: string;
  state?: string;
}
