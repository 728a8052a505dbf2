import { describe, expect, it } from 'vitest';
import { createHash } from 'node:crypto';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { PINNED_CDN_SCRIPTS } from './pipeline';

const require = createRequire(import.meta.url);
const workbenchWeb = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../../workbench/web');

// The script-CDN path is "<package>@<version>/<file>"; the same file is in the npm package.
function localCopy(cdnPath: string): { file: string; version: string; packageVersion: string } {
  const match = /^(@?[^@]+)@([^/]+)\/(.+)$/.exec(cdnPath)!;
  const [, name, version, file] = match;
  const dir = path.dirname(require.resolve(`${name}/package.json`, { paths: [workbenchWeb] }));
  const packageVersion = JSON.parse(fs.readFileSync(path.join(dir, 'package.json'), 'utf8')).version;
  return { file: path.join(dir, file!), version: version!, packageVersion };
}

describe('pinned script-CDN fallbacks', () => {
  it.each(Object.entries(PINNED_CDN_SCRIPTS))('%s: version and integrity match the npm package', (_key, pinned) => {
    const { file, version, packageVersion } = localCopy(pinned.path);
    expect(version).toBe(packageVersion);
    const digest = createHash('sha384').update(fs.readFileSync(file)).digest('base64');
    expect(pinned.integrity).toBe(`sha384-${digest}`);
  });
});
