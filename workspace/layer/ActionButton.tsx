import type { ButtonHTMLAttributes } from 'react';

const LOOK = {
  primary:
    'bg-zinc-900 text-white hover:bg-zinc-700 dark:bg-zinc-100 dark:text-zinc-900 dark:hover:bg-zinc-300',
  outline:
    'border border-zinc-300 bg-transparent hover:bg-zinc-100 dark:border-zinc-600 dark:hover:bg-zinc-800',
  ghost: 'bg-transparent hover:bg-zinc-100 dark:hover:bg-zinc-800',
};

export function ActionButton({
  variant = 'outline',
  className,
  ...props
}: ButtonHTMLAttributes<HTMLButtonElement> & { variant?: keyof typeof LOOK }) {
  return (
    <button
      type="button"
      {...props}
      className={`inline-flex h-8 items-center gap-1 rounded-md px-3 text-sm font-medium whitespace-nowrap disabled:pointer-events-none disabled:opacity-50 ${LOOK[variant]} ${className ?? ''}`}
    />
  );
}
