// The packaged app's manifest (written by the workbench beside the executable) and the window
// title. The shell's modules are loaded on demand, so the page's first paint does not wait on them.

/** The keys the page reads; every other key of the manifest is ignored here. */
export interface PackagedAppManifest {
  windowTitle?: unknown;
  appName?: unknown;
  canvasCode?: unknown;
  canvasName?: unknown;
  smoke?: unknown;
  attribution?: unknown;
  [key: string]: unknown;
}

/**
 * Asks the native side for the manifest's text and parses it. Rejects with the native error
 * text, the parser's error, or an error when the JSON value is not an object.
 */
export async function loadManifest(): Promise<PackagedAppManifest> {
  const { invoke } = await import('@quillo/common/shell/bridge');
  const text = await invoke<string>('read_manifest');
  const value: unknown = JSON.parse(text);
  if (value === null || typeof value !== 'object' || Array.isArray(value)) {
    throw new Error('the manifest is not a JSON object');
  }
  return value as PackagedAppManifest;
}

const nonEmptyText = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

/** `windowTitle`, else `appName`, else "App"; empty texts count as missing. */
export function titleOf(manifest: PackagedAppManifest): string {
  return nonEmptyText(manifest.windowTitle) ?? nonEmptyText(manifest.appName) ?? 'App';
}

/** Any value other than false, 0, "" and null (a missing key included as off) turns smoke mode on. */
export function isSmokeMode(manifest: PackagedAppManifest): boolean {
  const value = manifest.smoke;
  if (value === undefined) return false;
  return value !== false && value !== 0 && value !== '' && value !== null;
}

/** Only exactly false hides the splash. */
export function showsAttribution(manifest: PackagedAppManifest): boolean {
  return manifest.attribution !== false;
}

/** Sets `document.title` at once, then the window's title; a failing window call is ignored. */
export async function setWindowTitle(title: string): Promise<void> {
  document.title = title;
  try {
    const { appWindow } = await import('@quillo/common/pageApi/index');
    await appWindow.setTitle(title);
  } catch {
    // The document title stands.
  }
}
