import { Dialog as D } from 'radix-ui';
import type { ReactNode } from 'react';
import { cn } from './cn';

export const Dialog = D.Root;
export const DialogTrigger = D.Trigger;
export const DialogClose = D.Close;

export interface DialogContentProps {
  title: ReactNode;
  /** Shown under the title; also what assistive technology reads. */
  description?: ReactNode;
  children?: ReactNode;
  className?: string;
}

export function DialogContent({ title, description, children, className }: DialogContentProps) {
  return (
    <D.Portal>
      <D.Overlay className="fixed inset-0 z-40 bg-black/40" />
      <D.Content
        className={cn(
          'fixed top-1/2 left-1/2 z-50 flex max-h-[85vh] w-[min(92vw,32rem)] -translate-x-1/2 -translate-y-1/2 flex-col gap-4 overflow-y-auto rounded-xl border border-zinc-200 bg-white p-5 text-zinc-900 shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-900 dark:text-zinc-100',
          className,
        )}
        // Without a description Radix warns unless this is explicitly undefined.
        {...(description === undefined ? { 'aria-describedby': undefined } : {})}
      >
        <D.Title className="text-base font-semibold">{title}</D.Title>
        {description !== undefined && (
          <D.Description className="text-sm text-zinc-600 dark:text-zinc-400">{description}</D.Description>
        )}
        {children}
      </D.Content>
    </D.Portal>
  );
}

export function DialogFooter({ children, className }: { children: ReactNode; className?: string }) {
  return <div className={cn('flex justify-end gap-2 pt-1', className)}>{children}</div>;
}
