import { existsSync } from 'node:fs';
import { resolve } from 'node:path';

export default function globalSetup(): void {
  const index = resolve(import.meta.dirname, '../workspace/dist/index.html');
  if (!existsSync(index)) throw new Error(`the UI is not built (${index}); run make build-ui`);
}
