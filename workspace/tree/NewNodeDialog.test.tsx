import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { NewNodeDialog } from './NewNodeDialog';

const nodes = [
  { id: 'p', kind: 'product' as const, title: 'Shop' },
  { id: 'e', kind: 'epic' as const, title: 'Billing' },
  { id: 'f', kind: 'feature' as const, title: 'Links' },
];

afterEach(cleanup);

function setup() {
  const onCreate = vi.fn();
  render(<NewNodeDialog open onOpenChange={() => {}} nodes={nodes} pending={false} onCreate={onCreate} />);
  return { onCreate, user: userEvent.setup() };
}

describe('NewNodeDialog', () => {
  it('derives the slug until the slug is edited, and sends the typed slug as is', async () => {
    const { onCreate, user } = setup();
    expect(screen.getByRole('dialog', { name: 'New feature' })).toBeTruthy();
    expect(screen.getByLabelText('Title')).toHaveFocus();
    const create = screen.getByRole('button', { name: 'Create' }) as HTMLButtonElement;
    expect(create.disabled).toBe(true);
    await user.type(screen.getByLabelText('Title'), 'Invoice reminders (beta)!');
    const slug = screen.getByLabelText('Slug') as HTMLInputElement;
    expect(slug.value).toBe('invoice-reminders-beta');
    await user.clear(slug);
    await user.type(screen.getByLabelText('Title'), ' more');
    expect(slug.value).toBe('');
    await user.type(slug, 'Own');
    await user.click(create);
    expect(onCreate).toHaveBeenCalledWith({
      parentId: 'p',
      kind: 'feature',
      title: 'Invoice reminders (beta)! more',
      slug: 'Own',
    });
  });

  it('offers only the product for a new epic, keeping a parent chosen before', async () => {
    const { onCreate, user } = setup();
    const parent = screen.getByLabelText('Parent') as HTMLSelectElement;
    expect([...parent.options].map((o) => o.text)).toEqual(['in Shop', 'in Billing']);
    await user.selectOptions(screen.getByLabelText('Kind'), 'epic');
    expect([...parent.options].map((o) => o.text)).toEqual(['in Shop']);
    await user.selectOptions(screen.getByLabelText('Kind'), 'feature');
    await user.selectOptions(parent, 'e');
    await user.selectOptions(screen.getByLabelText('Kind'), 'epic');
    expect(screen.getByRole('dialog', { name: 'New epic' })).toBeTruthy();
    expect([...parent.options].map((o) => o.text)).toEqual(['in Shop', 'in Billing']);
    expect(parent.value).toBe('e');
    await user.type(screen.getByLabelText('Title'), 'Ops');
    await user.click(screen.getByRole('button', { name: 'Create' }));
    expect(onCreate).toHaveBeenCalledWith({ parentId: 'e', kind: 'epic', title: 'Ops', slug: 'ops' });
  });
});
