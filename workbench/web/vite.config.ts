import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';

/**
 * The page's root module is imported by the entry once the entry has started the project
 * folder's read; a preload link fetches it alongside the entry instead of after it.
 */
function preloadRoot(): Plugin {
  return {
    name: 'quillo-preload-root',
    transformIndexHtml: {
      order: 'post',
      handler(_html, ctx) {
        const root = Object.values(ctx.bundle ?? {}).find((chunk) => chunk.type === 'chunk' && chunk.facadeModuleId?.endsWith('/src/root.tsx'));
        if (!root) return [];
        return [{ tag: 'link', attrs: { rel: 'modulepreload', crossorigin: true, href: `/${root.fileName}` }, injectTo: 'head' }];
      },
    },
  };
}

export default defineConfig({
  plugins: [react(), preloadRoot()],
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
