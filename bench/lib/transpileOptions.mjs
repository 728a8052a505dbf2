// The canvas compiler's options as the programs use them (web/common/src/pipeline/transpile.ts),
// so that a bench's bare transform compiles exactly as the pipeline does.
import { build } from 'esbuild';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const outfile = path.join(repo, 'node_modules/.cache/quillo-bench/transpileOptions.mjs');
await build({
  entryPoints: [path.join(repo, 'web/common/src/pipeline/transpile.ts')],
  outfile,
  bundle: true,
  platform: 'node',
  format: 'esm',
  logLevel: 'warning',
});

export const { TRANSPILE_OPTIONS } = await import(pathToFileURL(outfile).href);
