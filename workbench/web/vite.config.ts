import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

export default defineConfig({
  plugins: [react()],
  base: '/',
  build: {
    emptyOutDir: true,
    sourcemap: false,
    rollupOptions: {
      output: {
        // The page-API client is its own module ("core"), preloaded by index.html.
        manualChunks(id: string) {
          if (id.includes('/web/common/src/shell/') || id.includes('/web/common/src/pageApi/')) return 'core';
          return undefined;
        },
      },
    },
  },
});
