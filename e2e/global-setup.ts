import { randomBytes } from 'node:crypto';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { startCloud, startHost, tempDir } from './harness/services';
import { serveUi } from './serve-ui';

// Starts what the flows talk to: the built UI, the development cloud server on a
// fresh data folder and the local host with a fresh home. Builds nothing.
export default async function globalSetup(): Promise<() => Promise<void>> {
  const index = resolve(import.meta.dirname, '../workspace/dist/index.html');
  if (!existsSync(index)) throw new Error(`the UI is not built (${index}); run make build-ui`);

  const cleanups: (() => Promise<void>)[] = [];
  const teardown = async () => {
    for (const cleanup of cleanups.reverse()) await cleanup().catch(() => undefined);
  };
  try {
    const ui = await serveUi();
    cleanups.push(() => ui.close());
    const data = await tempDir('cloud');
    cleanups.push(data.remove);
    const home = await tempDir('home');
    cleanups.push(home.remove);

    const adminToken = `tvx_${randomBytes(24).toString('hex')}`;
    const cloud = await startCloud(data.path, ui.url, adminToken);
    cleanups.push(cloud.service.stop);
    const host = await startHost(home.path, ui.url);
    cleanups.push(host.stop);

    process.env.TARVIX_E2E_UI = ui.url;
    process.env.TARVIX_E2E_CLOUD = cloud.url;
    process.env.TARVIX_E2E_CLOUD_DATA = data.path;
    process.env.TARVIX_E2E_ADMIN_TOKEN = adminToken;
  } catch (error) {
    await teardown();
    throw error;
  }
  return teardown;
}
