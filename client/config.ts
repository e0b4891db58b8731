import { z } from 'zod';
import settings from '../config/tarvix.json';

// The build settings shared with the shell; checked once so that a broken
// settings file fails the build instead of a screen.
const Settings = z.object({
  productName: z.string().min(1),
  version: z.string().regex(/^\d+\.\d+\.\d+(?:[-+][0-9A-Za-z.-]+)?$/),
  identifier: z.string().min(1),
  cloudUrl: z.url(),
  updateEndpoint: z.string(),
  bundleUrl: z.string(),
  updatePubkey: z.string(),
});

export type Settings = z.infer<typeof Settings>;

export function parseSettings(value: unknown): Settings {
  return Settings.parse(value);
}

export const config: Settings = parseSettings(settings);
