// What every bench takes from where it runs: the repository, its command line, the build it measures.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

/** The value after `name` on the command line, else `fallback`. */
export function arg(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
}

/**
 * The build under measure: `--build`, else QUILLO_BUILD_DIR, else the repository's `build`. Set
 * back into QUILLO_BUILD_DIR, where the end-to-end session helpers look for the programs.
 */
export function useBuildDir() {
  const dir = path.resolve(arg('--build', process.env.QUILLO_BUILD_DIR ?? path.join(repo, 'build')));
  process.env.QUILLO_BUILD_DIR = dir;
  return dir;
}
