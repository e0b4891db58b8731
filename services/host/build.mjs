// Bundles the host into one file that `node dist/index.mjs` runs with no node_modules beside it.
import { build } from 'esbuild';

await build({
  entryPoints: ['src/index.ts'],
  outfile: 'dist/index.mjs',
  bundle: true,
  platform: 'node',
  format: 'esm',
  target: 'node20',
  sourcemap: false,
  minify: true,
  keepNames: true,
  legalComments: 'none',
  // Some bundled packages still call require() for Node built-ins.
  banner: {
    js: "import { createRequire as __tarvixRequire } from 'node:module'; const require = __tarvixRequire(import.meta.url);",
  },
  logLevel: 'warning',
});
