import { type TextareaHTMLAttributes, useLayoutEffect, useRef } from 'react';
import { cn, Textarea } from '../ui';

interface Props extends TextareaHTMLAttributes<HTMLTextAreaElement> {
  value: string;
}

/**
 * A text area one line high that grows with its text up to a limit, then
 * scrolls. Measured by script: not every webview knows `field-sizing`.
 */
export function GrowingTextarea({ className, ...props }: Props) {
  const ref = useRef<HTMLTextAreaElement>(null);
  useLayoutEffect(() => {
    const field = ref.current;
    if (!field) return;
    field.style.height = 'auto';
    // The border lies outside scrollHeight but inside the height of a border-box field.
    field.style.height = `${field.scrollHeight + field.offsetHeight - field.clientHeight}px`;
  }, [props.value]);
  return <Textarea ref={ref} rows={1} className={cn('max-h-48 min-h-0 resize-none', className)} {...props} />;
}
