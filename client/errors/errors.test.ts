import { describe, expect, it } from 'vitest';
import { ApiError } from '../api/apiError';
import { codeText, describeError } from './index';

describe('codeText', () => {
  it.each([
    ['stale_draft', 'Someone else changed this draft — reload to continue'],
    ['signup_closed', "Your organization doesn't use Tarvix yet"],
    ['project_archived', 'project archived'],
    ['toString', 'toString'],
  ])('%s reads %j', (code, text) => {
    expect(codeText(code)).toBe(text);
  });
});

describe('describeError', () => {
  it.each([
    [
      'blocks win over error',
      new ApiError(409, { error: 'sign_off_blocked', blocks: ['not_owner', 'empty_draft'] }),
      'Only the layer owner can do this · The draft is empty',
    ],
    [
      'an empty blocks list falls back to error',
      new ApiError(409, { error: 'sign_off_blocked', blocks: [] }),
      'Sign-off is blocked',
    ],
    ['a 502 without JSON', new ApiError(502, {}), 'HTTP 502'],
    ['an unknown code', new ApiError(400, { error: 'quota_exceeded' }), 'quota exceeded'],
    [
      'the server unreachable',
      new ApiError(0, { error: 'server_unreachable' }),
      'Server unreachable — check your connection',
    ],
    [
      'the host unreachable',
      new ApiError(0, { error: 'host_unreachable' }),
      "The local Tarvix host isn't running — restart the app",
    ],
    ['a plain error', new Error('Unexpected end of JSON input'), 'Unexpected end of JSON input'],
    ['a message-carrying object', { message: 'odd' }, 'odd'],
    ['a string', 'just text', 'just text'],
    ['a number', 42, '42'],
  ])('%s', (_, error, text) => {
    expect(describeError(error)).toBe(text);
  });
});
