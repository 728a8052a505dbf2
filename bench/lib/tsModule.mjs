// Imports a TypeScript module of the repository into a bench: bundled for Node next to
// node_modules (so its packages resolve), the packages named in `external` left to Node.
import { build } from 'esbuild';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { repo } from './cli.mjs';

const outDir = path.join(repo, 'node_modules/.cache/quillo-bench');

/** The module at `entry` (relative to the repository), as `import()` gives it. */
export async function importTs(entry, external = []) {
  const outfile = path.join(outDir, `${path.basename(entry, path.extname(entry))}.mjs`);
  await build({
    entryPoints: [path.join(repo, entry)],
    outfile,
    bundle: true,
    platform: 'node',
    format: 'esm',
    external,
    logLevel: 'warning',
  });
  return import(pathToFileURL(outfile).href);
}
