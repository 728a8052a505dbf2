// What the packaging benchmarks share: a free port for the driver, the median, and the
// workbench's packaging modules bundled to run inside its page (`window.__packagingUnderTest`).
import { createServer } from 'node:net';
import path from 'node:path';
import { build } from 'esbuild';
import { repo } from './cli.mjs';

export async function freePort() {
  return new Promise((resolve) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

export async function packagingUnderTest() {
  const result = await build({
    entryPoints: [path.join(repo, 'tests/e2e/fixtures/packagingUnderTest.ts')],
    bundle: true,
    format: 'iife',
    write: false,
    logLevel: 'silent',
    define: { 'import.meta.env': '{}' },
  });
  return result.outputFiles[0].text;
}
