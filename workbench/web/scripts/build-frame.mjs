// Builds the canvas frame page into <outDir>/canvas-runtime/: bootstrap.js (bundled from
// canvas-runtime/bootstrap.ts), index.html with the error forwarding inlined, and the local copy
// of the screenshot library. The vendor libraries and tailwindcss.js come from build-vendor.mjs.
//
//   node scripts/build-frame.mjs --outDir <folder>     or     import { buildFrame } from './build-frame.mjs'
import { build } from 'esbuild';
import { loadEnv } from 'vite';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import fs from 'node:fs/promises';
import path from 'node:path';

const root = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const sourceDir = path.join(root, 'canvas-runtime');
const commonDir = path.resolve(root, '../../web/common/src');
const require = createRequire(import.meta.url);

// The WebKitGTK of Debian 12 and the test Chromium both run ES2020 without down-levelling.
export const TARGET = ['es2020', 'chrome100', 'safari15'];

export function buildEnv(mode, overrides = {}) {
  // The same VITE_* settings the page build sees (.env files and the environment).
  const env = { ...loadEnv(mode, root, 'VITE_'), ...overrides };
  return { 'import.meta.env': JSON.stringify({ ...env, MODE: mode, PROD: mode === 'production', DEV: mode !== 'production' }) };
}

async function inlineErrorForwarding(define) {
  const result = await build({
    stdin: {
      contents: "import { installErrorForwarding } from './frame/errorForwarding';\ninstallErrorForwarding();\n",
      resolveDir: commonDir,
      sourcefile: 'error-forwarding.ts',
      loader: 'ts',
    },
    bundle: true,
    write: false,
    format: 'iife',
    target: TARGET,
    minify: true,
    define,
    logLevel: 'warning',
  });
  const code = result.outputFiles[0].text.trim();
  if (/<\/script/i.test(code)) throw new Error('error forwarding script contains a closing script tag');
  return code;
}

// Page tests put a scripted stand-in in place of the component pipeline.
function replacePipeline(modulePath) {
  return {
    name: 'replace-pipeline',
    setup(b) {
      b.onResolve({ filter: /^@quillo\/common\/pipeline\/index$/ }, () => ({ path: path.resolve(modulePath) }));
    },
  };
}

export async function buildFrame({ outDir, mode = 'production', env, pipelineModule }) {
  const outFrame = path.join(outDir, 'canvas-runtime');
  await fs.mkdir(path.join(outFrame, 'vendor'), { recursive: true });
  const define = buildEnv(mode, env);

  await build({
    entryPoints: [path.join(sourceDir, 'bootstrap.ts')],
    outfile: path.join(outFrame, 'bootstrap.js'),
    bundle: true,
    format: 'esm',
    target: TARGET,
    // Keeps the storage installers' source text (injected into nested frames) readable.
    minifySyntax: true,
    minifyWhitespace: true,
    define,
    legalComments: 'none',
    logLevel: 'warning',
    plugins: pipelineModule ? [replacePipeline(pipelineModule)] : [],
  });

  const marker = '<script data-inline="error-forwarding"></script>';
  const html = await fs.readFile(path.join(sourceDir, 'index.html'), 'utf8');
  if (!html.includes(marker)) throw new Error(`canvas-runtime/index.html lacks ${marker}`);
  const forwarding = await inlineErrorForwarding(define);
  await fs.writeFile(path.join(outFrame, 'index.html'), html.replace(marker, () => `<script>${forwarding}</script>`));

  const screenshotLib = path.join(path.dirname(require.resolve('modern-screenshot/package.json')), 'dist', 'index.mjs');
  await fs.copyFile(screenshotLib, path.join(outFrame, 'vendor', 'modern-screenshot.mjs'));
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const i = process.argv.indexOf('--outDir');
  const outDir = i > 0 ? path.resolve(process.argv[i + 1]) : path.join(root, 'dist');
  await buildFrame({ outDir });
}
