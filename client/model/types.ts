// Type-only view of the model, for modules that must not load zod at run time.
export type * from './blockers';
export type * from './enums';
export type * from './host';
export type * from './impact';
export type * from './records';
export type * from './requests';
export type * from './validate';
