import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

export default defineConfig({
  plugins: [react()],
  base: '/',
  build: {
    emptyOutDir: true,
    sourcemap: false,
    // No preload links: the web view keeps no resource that nothing uses any more, so a module
    // it preloaded is dropped when its load ends and fetched again when it is imported. Each
    // fetch through the page's scheme moves 8 KB per turn of the shell's main loop; the second
    // copy of the root module delayed the first paint. The entry starts each import itself.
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
