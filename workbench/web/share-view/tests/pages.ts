// Shared set-up of the share-view and viewer page tests: the frame page (real pipeline), its
// library copies and the two pages built into one folder, published as a static site. The frame
// page runs only on the origin it was built for, so the site is served first and the build
// names its origin.
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { startStaticServer, type Route, type StaticServer } from '@quillo/common/testing/staticServer';
import { buildFrame } from '../../scripts/build-frame.mjs';
import { buildPages } from '../../scripts/build-pages.mjs';
import { buildVendor } from '../../scripts/build-vendor.mjs';

export interface Site {
  dist: string;
  server: StaticServer;
  close(): Promise<void>;
}

/** Builds into a fresh temporary folder and serves it; `env` are further VITE_* settings. */
export async function publishSite(env: Record<string, string>, routes: Record<string, Route> = {}): Promise<Site> {
  const dist = await fs.mkdtemp(path.join(os.tmpdir(), 'quillo-share-pages-'));
  const server = await startStaticServer({ root: dist, routes });
  const settings = { VITE_CANVAS_ORIGIN: server.origin, ...env };
  await buildFrame({ outDir: dist, env: settings });
  await buildVendor(dist);
  await buildPages({ outDir: dist, env: settings });
  return {
    dist,
    server,
    close: async () => {
      await server.close();
      await fs.rm(dist, { recursive: true, force: true });
    },
  };
}
