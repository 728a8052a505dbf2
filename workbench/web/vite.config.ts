import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import { listReadScript } from './src/startup/listReadScript';
import { localeWarmUpScript } from './src/startup/localeWarmUpScript';

/**
 * The page's root module and the modules it and the entry import are fetched along with the
 * entry, instead of once the entry has run and the root module has been parsed (one fetch after
 * another, each 8 KB per turn of the shell's main loop). The web view keeps preloaded modules
 * until they are imported.
 */
function preloadRootModule(): Plugin {
  return {
    name: 'quillo-preload-root-module',
    transformIndexHtml: {
      order: 'post',
      handler(_html, { bundle }) {
        const chunks = Object.values(bundle ?? {}).flatMap((output) => (output.type === 'chunk' ? [output] : []));
        const root = chunks.find((chunk) => chunk.facadeModuleId?.endsWith('/src/root.tsx'));
        if (!root) return [];
        // The entry's own imports first: the entry waits for them, and they would otherwise be
        // asked for only once it has arrived, behind the root module's pieces.
        const entries = chunks.filter((chunk) => chunk.isEntry);
        const files = new Set([...entries.flatMap((chunk) => chunk.imports), root.fileName, ...root.imports]);
        for (const entry of entries) files.delete(entry.fileName);
        const modules = [...files].map((file) => ({
          tag: 'link',
          attrs: { rel: 'modulepreload', crossorigin: true, href: `/${file}` },
          injectTo: 'head' as const,
        }));
        const fonts = Object.keys(bundle ?? {})
          .filter((file) => /\/inter-latin-\d00-normal-[^/]*\.woff2$/.test(file))
          .map((file) => ({
            tag: 'link',
            attrs: { rel: 'preload', as: 'font', type: 'font/woff2', crossorigin: true, href: `/${file}` },
            injectTo: 'head' as const,
          }));
        return [...modules, ...fonts];
      },
    },
  };
}

/**
 * The start's scripts inline at the head of the page, first (a classic script after the style
 * sheet would wait for it): the locale's warm-up (`startup/localeWarmUpScript.ts`), then the
 * list read (`startup/listReadScript.ts`).
 */
function startScripts(): Plugin {
  return {
    name: 'quillo-start-scripts',
    transformIndexHtml: () => [localeWarmUpScript(), listReadScript()].map((children) => ({ tag: 'script', children, injectTo: 'head-prepend' as const })),
  };
}

export default defineConfig({
  plugins: [react(), preloadRootModule(), startScripts()],
  base: '/',
  build: {
    emptyOutDir: true,
    sourcemap: false,
    // No preload helper: the entry starts each later import itself when it needs it (the start's
    // modules are preloaded by the plugin above).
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
