import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    projects: ['client', 'workspace', 'services/cloud', 'services/host'],
  },
});
