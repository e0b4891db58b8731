import type { Caller } from '../context';

export type AppEnv = { Variables: { caller: Caller } };
