// Builds the two stand-alone pages served beside the canvas frame on the canvas origin:
// <outDir>/share-view/index.html and <outDir>/viewer/index.html, each one HTML file with its
// scripts bundled and inlined.
//
//   node scripts/build-pages.mjs --outDir <folder>     or     import { buildPages } from './build-pages.mjs'
import { build } from 'esbuild';
import { fileURLToPath } from 'node:url';
import fs from 'node:fs/promises';
import path from 'node:path';
import { buildEnv, TARGET } from './build-frame.mjs';

const root = path.dirname(path.dirname(fileURLToPath(import.meta.url)));

async function bundle(entry, define) {
  const result = await build({
    entryPoints: [entry],
    bundle: true,
    write: false,
    format: 'iife',
    target: TARGET,
    minify: true,
    define,
    legalComments: 'none',
    logLevel: 'warning',
  });
  const code = result.outputFiles[0].text.trim();
  if (/<\/script/i.test(code)) throw new Error(`${entry} bundles a closing script tag`);
  return code;
}

// Each `<script data-inline="NAME"></script>` of a page gets the bundle of NAME.ts beside it.
async function buildPage(name, outDir, define) {
  const sourceDir = path.join(root, name);
  let html = await fs.readFile(path.join(sourceDir, 'index.html'), 'utf8');
  const markers = [...html.matchAll(/<script data-inline="([\w-]+)"><\/script>/g)];
  if (markers.length === 0) throw new Error(`${name}/index.html has no inline script marker`);
  for (const [marker, entry] of markers) {
    const code = await bundle(path.join(sourceDir, `${entry}.ts`), define);
    html = html.replace(marker, () => `<script>${code}</script>`);
  }
  await fs.mkdir(path.join(outDir, name), { recursive: true });
  await fs.writeFile(path.join(outDir, name, 'index.html'), html);
}

export async function buildPages({ outDir, mode = 'production', env }) {
  const define = buildEnv(mode, env);
  await buildPage('share-view', outDir, define);
  await buildPage('viewer', outDir, define);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const i = process.argv.indexOf('--outDir');
  const outDir = i > 0 ? path.resolve(process.argv[i + 1]) : path.join(root, 'dist');
  await buildPages({ outDir });
}
