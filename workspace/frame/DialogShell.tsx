import { Dialog } from 'radix-ui';
import type { ReactNode } from 'react';

export interface DialogShellProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
  description?: ReactNode;
  children: ReactNode;
  footer?: ReactNode;
  wide?: boolean;
}

// The frame's dialogs share one look: centred card over a dimmed page.
export function DialogShell({
  open,
  onOpenChange,
  title,
  description,
  children,
  footer,
  wide,
}: DialogShellProps) {
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content
          className={`fixed top-1/2 left-1/2 z-50 flex max-h-[85vh] w-[calc(100vw-2rem)] -translate-x-1/2 -translate-y-1/2 flex-col gap-3 overflow-y-auto rounded-lg border border-zinc-200 bg-white p-5 text-zinc-900 shadow-xl dark:border-zinc-800 dark:bg-zinc-950 dark:text-zinc-100 ${
            wide ? 'max-w-2xl' : 'max-w-md'
          }`}
        >
          <Dialog.Title className="font-semibold text-base">{title}</Dialog.Title>
          {description ? (
            <Dialog.Description className="text-sm text-zinc-600 dark:text-zinc-400">
              {description}
            </Dialog.Description>
          ) : (
            <Dialog.Description className="sr-only">{title}</Dialog.Description>
          )}
          {children}
          {footer && <div className="flex justify-end gap-2 pt-1">{footer}</div>}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

const base =
  'rounded px-3 py-1.5 text-sm font-medium focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-sky-500 disabled:cursor-not-allowed disabled:opacity-50';

export const buttonStyle = {
  primary: `${base} bg-sky-600 text-white hover:bg-sky-700`,
  outline: `${base} border border-zinc-300 hover:bg-zinc-100 dark:border-zinc-700 dark:hover:bg-zinc-800`,
  ghost: `${base} hover:bg-zinc-100 dark:hover:bg-zinc-800`,
} as const;

export const inputStyle =
  'rounded border border-zinc-300 bg-transparent px-2 py-1.5 text-sm focus:border-sky-500 focus:outline-none dark:border-zinc-700';
