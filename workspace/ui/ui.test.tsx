import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { type ComponentType, lazy, useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Button, Dialog, DialogContent, OnDemand, Select, Toaster, toast } from './index';

afterEach(cleanup);

describe('primitives', () => {
  it('buttons do not submit forms unless asked to', async () => {
    const submit = vi.fn((event: Event) => event.preventDefault());
    render(
      <form onSubmit={(e) => submit(e.nativeEvent)}>
        <Button>Plain</Button>
        <Button type="submit">Send</Button>
      </form>,
    );
    await userEvent.click(screen.getByRole('button', { name: 'Plain' }));
    expect(submit).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole('button', { name: 'Send' }));
    expect(submit).toHaveBeenCalledTimes(1);
  });

  it('a select lists its options in order and reports the choice', async () => {
    const user = userEvent.setup();
    function Choice() {
      const [value, setValue] = useState<'po' | 'dev'>('po');
      return (
        <Select
          aria-label="Role"
          value={value}
          onValueChange={setValue}
          options={[
            { value: 'po', label: 'PO' },
            { value: 'dev', label: 'Dev' },
          ]}
        />
      );
    }
    render(<Choice />);
    const trigger = screen.getByRole('combobox', { name: 'Role' });
    expect(trigger).toHaveTextContent('PO');
    await user.click(trigger);
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['PO', 'Dev']);
    await user.click(screen.getByRole('option', { name: 'Dev' }));
    expect(trigger).toHaveTextContent('Dev');
  });

  it('a dialog is named by its title', () => {
    render(
      <Dialog open>
        <DialogContent title="Members" description="Who works on this project">
          <p>body</p>
        </DialogContent>
      </Dialog>,
    );
    expect(screen.getByRole('dialog', { name: 'Members' })).toHaveTextContent('Who works on this project');
  });

  it('toasts appear at the bottom right', async () => {
    render(<Toaster />);
    toast.error('Sign-off is blocked');
    expect(await screen.findByText('Sign-off is blocked')).toBeInTheDocument();
    await waitFor(() =>
      expect(document.querySelector('[data-sonner-toaster]')).toHaveAttribute('data-x-position', 'right'),
    );
    expect(document.querySelector('[data-sonner-toaster]')).toHaveAttribute('data-y-position', 'bottom');
  });
});

describe('parts loaded on demand', () => {
  const loaded = lazy(async () => ({ default: () => <p>the part</p> }));
  const unreachable = lazy<ComponentType>(() =>
    Promise.reject(new TypeError('Failed to fetch dynamically imported module: ./assets/Part.js')),
  );
  function Broken(): never {
    throw new Error('Unexpected reply from the cloud server');
  }

  it.each([
    ['its code arrives', loaded, null],
    [
      'its code cannot be loaded',
      unreachable,
      'Failed to fetch dynamically imported module: ./assets/Part.js',
    ],
    ['it fails while drawing', Broken, 'Unexpected reply from the cloud server'],
  ])('shows the part or one failure line when %s, keeping the rest', async (_, Part, failure) => {
    // React reports a caught failure on the console; the line on screen is what counts here.
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(
      <>
        <OnDemand>
          <Part />
        </OnDemand>
        <p>the rest</p>
      </>,
    );
    if (failure === null) expect(await screen.findByText('the part')).toBeInTheDocument();
    else expect(await screen.findByRole('alert')).toHaveTextContent(failure);
    expect(screen.getByText('the rest')).toBeInTheDocument();
    quiet.mockRestore();
  });
});
