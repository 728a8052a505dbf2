/**
 * How a canvas is packaged as a standalone app: the settings record every canvas carries, the
 * default it gets from its name, and the validation that gates a build. Pure functions only.
 */
import { isPlainObject } from '@quillo/common/plainObject';

/** Key order matters: records are stored as JSON, and this is the order the default is built in. */
export interface PackagingSettings {
  appName: string;
  windowTitle: string;
  /** Reverse-DNS identity; the packaged app's saved data lives under it. */
  bundleId: string;
  /** Absolute path of the chosen icon on the author's machine, or null for the default icon. */
  iconPath: string | null;
}

export interface ValidationResult {
  valid: boolean;
  /** Message texts in check order, at most one per field. */
  errors: string[];
}

export const BUNDLE_ID_PATTERN = /^[a-z][a-z0-9-]*(\.[a-z][a-z0-9-]*)+$/;

const BUNDLE_ID_PREFIX = 'com.brevaneworks.';
const APP_NAME_MAX = 64;
const WINDOW_TITLE_MAX = 128;
// Control characters end up inside the installer script's quoted strings and break it.
const CONTROL_CHARACTER = /[\u0000-\u001f]/;

export const PACKAGING_MESSAGES = {
  appNameRequired: 'App name is required.',
  appNameTooLong: 'App name must be 64 characters or fewer.',
  appNameControl: 'App name must not contain control characters such as line breaks or tabs.',
  windowTitleRequired: 'Window title is required.',
  windowTitleTooLong: 'Window title must be 128 characters or fewer.',
  windowTitleControl: 'Window title must not contain control characters such as line breaks or tabs.',
  bundleIdRequired: 'Bundle ID is required.',
  bundleIdFormat: 'Bundle ID must be reverse-DNS format (e.g. com.example.myapp).',
} as const;

/** The name without its last extension; the name is not treated as a path. */
function packagingStem(name: string): string {
  return name.replace(/\.[^.]+$/, '');
}

export function defaultPackaging(name: string): PackagingSettings {
  const stem = packagingStem(typeof name === 'string' ? name : '');
  // Lower-case first: some letters outside ASCII lower-case into it (the Kelvin sign gives "k").
  const suffix = stem.toLowerCase().replace(/[^a-z0-9]/g, '');
  return {
    appName: stem,
    windowTitle: stem,
    bundleId: BUNDLE_ID_PREFIX + (suffix || 'canvas'),
    iconPath: null,
  };
}

/**
 * Reads a stored packaging value: a missing or malformed one becomes the default of the canvas
 * name, and a field of the wrong type takes that default's value.
 */
export function normalizePackaging(value: unknown, canvasName: string): PackagingSettings {
  if (!isPlainObject(value)) return defaultPackaging(canvasName);
  const { appName, windowTitle, bundleId } = value;
  // Worked out only for a field that needs it: a library read at the start normalises every
  // canvas's packaging, and nearly all of them are whole.
  const fallback = typeof appName === 'string' && typeof windowTitle === 'string' && typeof bundleId === 'string' ? null : defaultPackaging(canvasName);
  return {
    appName: typeof appName === 'string' ? appName : fallback!.appName,
    windowTitle: typeof windowTitle === 'string' ? windowTitle : fallback!.windowTitle,
    bundleId: typeof bundleId === 'string' ? bundleId : fallback!.bundleId,
    iconPath: typeof value.iconPath === 'string' ? value.iconPath : null,
  };
}

/** A field that is not text (settings taken over from a share file) counts as empty. */
function fieldText(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

export function validatePackaging(settings: Partial<PackagingSettings> | null | undefined): ValidationResult {
  const given: Record<string, unknown> = isPlainObject(settings) ? settings : {};
  const rawAppName = fieldText(given.appName);
  const rawWindowTitle = fieldText(given.windowTitle);
  const appName = rawAppName.trim();
  const windowTitle = rawWindowTitle.trim();
  const bundleId = fieldText(given.bundleId).trim();
  const errors: string[] = [];

  if (appName === '') errors.push(PACKAGING_MESSAGES.appNameRequired);
  else if (appName.length > APP_NAME_MAX) errors.push(PACKAGING_MESSAGES.appNameTooLong);
  // The stored value keeps its ends, so the untrimmed text is what must be clean.
  else if (CONTROL_CHARACTER.test(rawAppName)) errors.push(PACKAGING_MESSAGES.appNameControl);

  if (windowTitle === '') errors.push(PACKAGING_MESSAGES.windowTitleRequired);
  else if (windowTitle.length > WINDOW_TITLE_MAX) errors.push(PACKAGING_MESSAGES.windowTitleTooLong);
  else if (CONTROL_CHARACTER.test(rawWindowTitle)) errors.push(PACKAGING_MESSAGES.windowTitleControl);

  if (bundleId === '') errors.push(PACKAGING_MESSAGES.bundleIdRequired);
  else if (!BUNDLE_ID_PATTERN.test(bundleId)) errors.push(PACKAGING_MESSAGES.bundleIdFormat);

  return { valid: errors.length === 0, errors };
}
