import { defineConfig } from 'vitest/config';

// Two layers: fast unit tests in jsdom, and page tests that drive Debian's Chromium through
// playwright-core against pages served on 127.0.0.1 (files named *.page.test.ts).
export default defineConfig({
  test: {
    projects: [
      {
        test: {
          name: 'unit',
          environment: 'jsdom',
          include: ['web/common/src/**/*.test.{ts,tsx}', 'web/feedback/src/**/*.test.{ts,tsx}', 'web/feedback/scripts/**/*.test.ts', 'workbench/web/src/**/*.test.{ts,tsx}', 'runtime/web/src/**/*.test.{ts,tsx}'],
          exclude: ['**/*.page.test.ts', '**/node_modules/**'],
        },
      },
      {
        test: {
          name: 'page',
          environment: 'node',
          include: ['**/*.page.test.ts'],
          exclude: ['**/node_modules/**'],
          testTimeout: 60_000,
          hookTimeout: 60_000,
          // A loaded two-core machine can take seconds for what takes milliseconds here.
          expect: { poll: { timeout: 30_000 } },
          fileParallelism: false,
        },
      },
    ],
  },
});
