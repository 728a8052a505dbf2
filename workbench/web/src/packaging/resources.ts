/** Programs and files shipped beside the workbench, in its resource folder. */
import { fs, path } from '@quillo/common/pageApi/index';

export const PACKAGING_RESOURCES = {
  runtime: 'runtime-prebuilt/ZOQ Apps Runtime.exe',
  rcedit: 'tools/rcedit.exe',
  makensis: 'tools/nsis/makensis.exe',
} as const;

/**
 * The absolute path of a resource: first under `_up_/` in the resource folder (where bundlers
 * put resources declared relative to the project's parent folder) when a file exists there,
 * else directly in the resource folder, untested.
 */
export async function resolvePackagingResource(relativePath: string): Promise<string> {
  const resourceDir = await path.resourceDir();
  const lifted = await path.join(resourceDir, '_up_', relativePath);
  const exists = await fs.exists(lifted).catch(() => false);
  if (exists) return lifted;
  return path.join(resourceDir, relativePath);
}
