import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { InviteForm } from './InviteForm';
import { RoleToggles } from './RoleToggles';

afterEach(cleanup);

describe('InviteForm', () => {
  it('hides the name for a colleague and keeps the fields when the invite fails', async () => {
    const onInvite = vi.fn().mockRejectedValueOnce(new Error('refused')).mockResolvedValue({});
    const user = userEvent.setup();
    render(
      <InviteForm
        onInvite={onInvite}
        busy={false}
        placeholder="Colleague or name@x.io"
        suggestions={[{ email: 'ann@x.io', name: 'Ann' }]}
      />,
    );
    const address = screen.getByPlaceholderText('Colleague or name@x.io') as HTMLInputElement;
    const send = screen.getByRole('button', { name: 'Send invite' }) as HTMLButtonElement;
    expect(send.disabled).toBe(true);

    await user.type(address, 'ANN@x.io');
    expect(screen.queryByPlaceholderText('Name (optional)')).toBeNull();

    await user.clear(address);
    await user.type(address, 'bob@x.io');
    await user.type(screen.getByPlaceholderText('Name (optional)'), ' Bob ');
    await user.click(send);
    expect(onInvite).toHaveBeenLastCalledWith({ email: 'bob@x.io', name: 'Bob' });
    expect(address.value).toBe('bob@x.io');

    await user.click(send);
    expect(onInvite).toHaveBeenCalledTimes(2);
    expect(address.value).toBe('');
  });
});

describe('RoleToggles', () => {
  it('appends clicked roles and disables the last pressed one', async () => {
    const onChange = vi.fn();
    const user = userEvent.setup();
    const { rerender } = render(<RoleToggles roles={['dev']} onChange={onChange} />);
    expect((screen.getByRole('button', { name: 'Dev' }) as HTMLButtonElement).disabled).toBe(true);
    await user.click(screen.getByRole('button', { name: 'PO' }));
    expect(onChange).toHaveBeenLastCalledWith(['dev', 'po']);
    rerender(<RoleToggles roles={['dev', 'po']} onChange={onChange} disabled />);
    expect(screen.getAllByRole('button').every((b) => (b as HTMLButtonElement).disabled)).toBe(true);
  });
});
