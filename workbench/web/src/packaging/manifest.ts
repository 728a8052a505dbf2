/**
 * The packaged app's `manifest.json` and the names a package derives from a canvas: the app
 * name, the base name of its files and install folder, and the slug of its package root.
 */
import { baseName } from '../platform/platform';
import type { PackagingSettings } from './packagingSettings';

/** What packaging reads from a canvas record. */
export interface PackagedCanvas {
  id?: string;
  name: string;
  code: string;
  packaging?: Partial<PackagingSettings> | null;
}

/** Key order is the file's key order. */
export interface PackagedAppManifest {
  appName: string;
  windowTitle: string;
  bundleId: string;
  iconPath: string | null;
  canvasName: string;
  canvasCode: string;
}

export function manifestFromCanvas(canvas: PackagedCanvas): PackagedAppManifest {
  const settings = canvas.packaging ?? {};
  const iconPath = settings.iconPath ?? null;
  return {
    appName: settings.appName ?? canvas.name,
    windowTitle: settings.windowTitle ?? settings.appName ?? canvas.name,
    bundleId: settings.bundleId ?? '',
    // Only the file name: the author's absolute path would name their user in every copy.
    iconPath: iconPath === null ? null : baseName(String(iconPath)),
    canvasName: canvas.name,
    canvasCode: canvas.code,
  };
}

/** The file's text: two-space indentation, no line end after the closing brace. */
export function manifestText(manifest: PackagedAppManifest): string {
  return JSON.stringify(manifest, null, 2);
}

/** The app name N: the manifest's `appName` when not empty, else the canvas name, else "App". */
export function packageAppName(manifest: PackagedAppManifest): string {
  for (const candidate of [manifest.appName, manifest.canvasName]) {
    if (typeof candidate === 'string' && candidate !== '') return candidate;
  }
  return 'App';
}

// Characters no file name may hold, "$" (the installer compiler would expand it) and controls.
const NOT_IN_BASE_NAME = /[<>:"/\\|?*$\u0000-\u001f]/g;

/** Base of the executable, installer and install-folder names: "Budget Tracker" → "BudgetTracker". */
export function appBaseName(text: string): string {
  const base = String(text)
    .replace(NOT_IN_BASE_NAME, '')
    .replace(/\s/g, '')
    .replace(/[.-]+$/, '')
    .trim();
  return base === '' ? 'App' : base;
}

/** Lower-case ASCII letters and digits of the name; "app" when none. */
export function packageSlug(text: string): string {
  const slug = String(text).toLowerCase().replace(/[^a-z0-9]/g, '');
  return slug === '' ? 'app' : slug;
}

export const executableName = (base: string) => `${base}.exe`;
export const installerFileName = (base: string) => `${base}-setup.exe`;
