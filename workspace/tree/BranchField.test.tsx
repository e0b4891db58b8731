import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { BranchField } from './BranchField';

afterEach(cleanup);

describe('BranchField', () => {
  it('saves the trimmed text on Enter, null when cleared, nothing when untouched', async () => {
    const onSave = vi.fn();
    const user = userEvent.setup();
    render(
      <>
        <BranchField branch="feat/a" onSave={onSave} />
        <button type="button">elsewhere</button>
      </>,
    );
    const field = screen.getByLabelText('Branch') as HTMLInputElement;
    expect(field.value).toBe('feat/a');

    await user.click(field);
    await user.click(screen.getByText('elsewhere'));
    expect(onSave).not.toHaveBeenCalled();

    await user.clear(field);
    await user.type(field, '  feat/b {Enter}');
    expect(onSave).toHaveBeenLastCalledWith('feat/b');
    expect(field.value).toBe('feat/a');

    await user.clear(field);
    await user.click(screen.getByText('elsewhere'));
    expect(onSave).toHaveBeenLastCalledWith(null);
    expect(onSave).toHaveBeenCalledTimes(2);
  });
});
