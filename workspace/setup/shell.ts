import { insideShell, shellBridge } from '@tarvix/client/bridge';
import { z } from 'zod';

// The folder picker exists only inside the desktop shell.
export function shellAvailable(): boolean {
  return insideShell();
}

const Picked = z.string().min(1).nullable();

// The chosen folder, or null when cancelled or outside the shell.
export async function pickFolder(title: string, defaultPath: string | null): Promise<string | null> {
  const shell = shellBridge();
  if (!shell) return null;
  const result = await shell.invoke('plugin:dialog|open', {
    title,
    defaultPath,
    directory: true,
    multiple: false,
  });
  return Picked.parse(result);
}
