import { describe, expect, it } from 'vitest';
import { config, parseSettings } from './config';

describe('build settings', () => {
  it('reads the shared settings file', () => {
    expect(config.productName).toBe('Tarvix');
    expect(config.version).toMatch(/^\d+\.\d+\.\d+/);
  });

  it.each([
    ['a version that is not semantic', { version: '1.2' }],
    ['a cloud URL that is not a URL', { cloudUrl: 'nowhere' }],
    ['a missing product name', { productName: undefined }],
  ])('refuses %s', (_, change) => {
    expect(() => parseSettings({ ...config, ...change })).toThrow();
  });
});
