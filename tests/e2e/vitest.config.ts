import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    name: 'e2e',
    environment: 'node',
    include: ['tests/e2e/**/*.e2e.test.ts'],
    setupFiles: ['tests/e2e/lib/endAfterEach.ts'],
    testTimeout: 120_000,
    hookTimeout: 120_000,
    // One program under one X server at a time: the tests share the display.
    fileParallelism: false,
  },
});
