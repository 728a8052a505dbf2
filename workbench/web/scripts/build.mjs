// Builds the workbench page into --outDir (default dist/). The CMake build passes its own
// folder so several build trees never share output.
import { build, loadEnv } from 'vite';
import { serviceKeyProblem } from '@quillo/feedback/serviceKey';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { buildFrame } from './build-frame.mjs';
import { buildPages } from './build-pages.mjs';
import { buildVendor } from './build-vendor.mjs';

const root = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const i = process.argv.indexOf('--outDir');
const outDir = i > 0 ? path.resolve(process.argv[i + 1]) : path.join(root, 'dist');

// The feedback service key is embedded in the page: refuse anything but a publishable key.
const keyProblem = serviceKeyProblem(loadEnv('production', root, 'VITE_').VITE_FEEDBACK_SERVICE_KEY);
if (keyProblem) {
  console.error(keyProblem);
  process.exit(1);
}

await build({ root, logLevel: 'warn', build: { outDir } });
// The canvas frame page, after the page build (which empties outDir).
await buildFrame({ outDir });
// The frame's pinned library copies and its in-browser Tailwind build.
await buildVendor(outDir);
// The share-view page and the stand-alone viewer beside it.
await buildPages({ outDir });
