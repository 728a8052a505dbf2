import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { tailwindSafelistPlugin } from './scripts/tailwind-safelist.mjs';

export default defineConfig({
  plugins: [react(), tailwindSafelistPlugin()],
  base: '/',
  build: {
    emptyOutDir: true,
    sourcemap: false,
  },
});
