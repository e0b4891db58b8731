import { describe, expect, it } from 'vitest';
import { gitMessage } from './run';

describe('gitMessage', () => {
  it('picks the error line and hides credentials in URLs', () => {
    const stderr = [
      'hint: Updates were rejected because the remote contains work that you do',
      "fatal: unable to access 'https://x-access-token:ghp_secret@github.com/acme/shop.git/': The requested URL returned error: 403",
    ].join('\n');
    expect(gitMessage(stderr)).toBe(
      "fatal: unable to access 'https://***@github.com/acme/shop.git/': The requested URL returned error: 403",
    );
    expect(gitMessage('\n  plain line\n')).toBe('plain line');
  });
});
