/**
 * Lays out one package on disk: a fresh package root in the workbench's cache folder holding the
 * app folder (the runtime under the app's name, its manifest, its icon), the installer script
 * and the output folder, and the steps the native build runner runs on them.
 */
import { fs, path } from '@quillo/common/pageApi/index';
import {
  appBaseName,
  executableName,
  installerFileName,
  manifestFromCanvas,
  manifestText,
  packageAppName,
  packageSlug,
  type PackagedCanvas,
} from './manifest';
import { buildNsisScript } from './nsisScript';
import { pngToIco } from './pngToIco';
import { PACKAGING_RESOURCES, resolvePackagingResource } from './resources';

/** One program run of `package_canvas`. */
export interface PackageStep {
  phase: string;
  program: string;
  args: string[];
}

export interface StagedPackage {
  outRoot: string;
  stagingDir: string;
  installerPath: string;
  nsiPath: string;
  steps: PackageStep[];
}

export interface StageOptions {
  /** Clock for the package root's stamp. */
  now?: () => number;
  /** Asked between the staging steps; staging stops with the thrown error when it throws. */
  checkpoint?: () => void;
}

export const STAGED_ICON_NAME = 'app-icon.ico';

/** The folder with exactly one separator after it. */
function withSeparator(folder: string, sep: string): string {
  return folder.endsWith(sep) || folder.endsWith('/') ? folder : folder + sep;
}

/** The workbench's cache folder, ending with the platform's separator. */
export async function packagingCacheDir(): Promise<{ cache: string; sep: string }> {
  const [dir, sep] = [await path.appCacheDir(), await path.sep()];
  return { cache: withSeparator(dir, sep), sep };
}

/** The staged icon, or null: an icon that cannot be read or converted means the default icon. */
async function stageIcon(iconPath: unknown, appDir: string, sep: string): Promise<string | null> {
  if (typeof iconPath !== 'string' || iconPath === '') return null;
  const target = appDir + sep + STAGED_ICON_NAME;
  const lower = iconPath.toLowerCase();
  try {
    if (lower.endsWith('.ico')) {
      // Copied, so that only a path of ours reaches the script and the resource editor.
      await fs.copyFile(iconPath, target);
      return target;
    }
    if (lower.endsWith('.png')) {
      await fs.writeFile(target, pngToIco(await fs.readFile(iconPath)));
      return target;
    }
  } catch {
    // A share file carries the sender's path; a missing or broken icon is no reason to fail.
  }
  return null;
}

export async function stagePackage(canvas: PackagedCanvas, options: StageOptions = {}): Promise<StagedPackage> {
  const checkpoint = options.checkpoint ?? (() => {});
  const manifest = manifestFromCanvas(canvas);
  const appName = packageAppName(manifest);
  const base = appBaseName(appName);
  const exeName = executableName(base);

  const { cache, sep } = await packagingCacheDir();
  const stamp = (options.now ?? Date.now)();
  const outRoot = `${cache}packages${sep}${packageSlug(appName)}-${stamp}`;
  const stagingDir = outRoot + sep + 'app';
  const outDir = outRoot + sep + 'out';
  await fs.mkdir(stagingDir, { recursive: true });
  await fs.mkdir(outDir, { recursive: true });
  checkpoint();

  const exePath = stagingDir + sep + exeName;
  await fs.copyFile(await resolvePackagingResource(PACKAGING_RESOURCES.runtime), exePath);
  checkpoint();
  await fs.writeTextFile(stagingDir + sep + 'manifest.json', manifestText(manifest));
  const icon = await stageIcon(canvas.packaging?.iconPath, stagingDir, sep);
  checkpoint();

  const installerPath = outDir + sep + installerFileName(base);
  const nsiPath = outRoot + sep + 'installer.nsi';
  const script = buildNsisScript({ appName, exeName, stagingDir, outFile: installerPath, iconIco: icon });
  await fs.writeTextFile(nsiPath, script);

  const rcedit = await resolvePackagingResource(PACKAGING_RESOURCES.rcedit);
  const makensis = await resolvePackagingResource(PACKAGING_RESOURCES.makensis);
  const steps: PackageStep[] = [
    ...(icon ? [{ phase: 'preparing', program: rcedit, args: [exePath, '--set-icon', icon] }] : []),
    {
      phase: 'preparing',
      program: rcedit,
      args: [exePath, '--set-version-string', 'ProductName', appName, '--set-version-string', 'FileDescription', appName],
    },
    { phase: 'building', program: makensis, args: [nsiPath] },
  ];
  checkpoint();
  return { outRoot, stagingDir, installerPath, nsiPath, steps };
}
