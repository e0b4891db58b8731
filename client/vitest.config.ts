import { defineProject } from 'vitest/config';

export default defineProject({
  test: {
    name: 'client',
    environment: 'jsdom',
    setupFiles: ['../vitest.setup.ts'],
    include: ['**/*.test.{ts,tsx}'],
  },
});
