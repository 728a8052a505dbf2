import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

export default defineConfig({
  plugins: [react()],
  base: '/',
  build: {
    emptyOutDir: true,
    sourcemap: false,
    // No preload links or preload helper: the entry starts each import itself when it needs it.
    modulePreload: false,
    rollupOptions: {
      output: {
        // The page-API client is its own module ("core").
        manualChunks(id: string) {
          if (id.includes('/web/common/src/shell/') || id.includes('/web/common/src/pageApi/')) return 'core';
          return undefined;
        },
      },
    },
  },
});
