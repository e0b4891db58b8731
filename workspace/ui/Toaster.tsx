import { Toaster as Sonner } from 'sonner';

export { toast } from 'sonner';

/** Feedback after actions, at the bottom right, in the system's light or dark look. */
export function Toaster() {
  return <Sonner position="bottom-right" theme="system" richColors closeButton />;
}
