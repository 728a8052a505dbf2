// Shared set-up of the share-view and viewer page tests: the frame page (real pipeline), its
// library copies and the two pages built into one folder, published as a static site.
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { buildFrame } from '../../scripts/build-frame.mjs';
import { buildPages } from '../../scripts/build-pages.mjs';
import { buildVendor } from '../../scripts/build-vendor.mjs';

/** Builds into a fresh temporary folder; `env` are the VITE_* settings of the build. */
export async function buildSite(env: Record<string, string>): Promise<{ dist: string; remove(): Promise<void> }> {
  const dist = await fs.mkdtemp(path.join(os.tmpdir(), 'quillo-share-pages-'));
  await buildFrame({ outDir: dist, env });
  await buildVendor(dist);
  await buildPages({ outDir: dist, env });
  return { dist, remove: () => fs.rm(dist, { recursive: true, force: true }) };
}
