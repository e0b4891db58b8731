import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';

// The shell loads the built files from its own scheme, so every URL in the
// output stays relative to the page. The editor, the Markdown preview and the
// signed-in screens are split off and load on demand; the warning limit sits
// just above the largest of them so that a chunk growing past it shows.
export default defineConfig({
  root: import.meta.dirname,
  base: './',
  plugins: [react(), tailwindcss()],
  server: { host: '127.0.0.1', port: 1420, strictPort: true },
  build: { outDir: 'dist', emptyOutDir: true, target: 'es2022', chunkSizeWarningLimit: 600 },
});
