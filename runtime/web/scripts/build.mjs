// Builds the packaged-app page into --outDir (default dist/): the page (with its generated style
// sheet) and, under vendor/, the pinned libraries the canvas pipeline loads by fixed paths. The
// CMake build passes its own folder so several build trees never share output.
import { build } from 'vite';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { copyPinnedLibraries } from '../../../workbench/web/scripts/build-vendor.mjs';

const root = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const i = process.argv.indexOf('--outDir');
const outDir = i > 0 ? path.resolve(process.argv[i + 1]) : path.join(root, 'dist');

await build({ root, logLevel: 'warn', build: { outDir } });
await copyPinnedLibraries(path.join(outDir, 'vendor'));
