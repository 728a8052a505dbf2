/** Texts the packaging panel and the finalize wizard derive from the settings and the build. */
import { baseName } from '../platform/platform';
import { BUNDLE_ID_PATTERN } from './packagingSettings';

export const BUNDLE_ID_HINT = 'Reverse-DNS, lowercase only. Example: com.example.myapp';

/** The hint while the trimmed bundle id is set but malformed; null otherwise. */
export function bundleIdHint(bundleId: unknown): string | null {
  const text = typeof bundleId === 'string' ? bundleId.trim() : '';
  return text !== '' && !BUNDLE_ID_PATTERN.test(text) ? BUNDLE_ID_HINT : null;
}

/** The icon file's name (split at "/" and "\"), or null without an icon. */
export function iconName(iconPath: unknown): string | null {
  return typeof iconPath === 'string' && iconPath !== '' ? baseName(iconPath) : null;
}

/** Minutes and seconds, two digits at least each; minutes are not wrapped into hours. */
export function formatElapsed(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${pad(Math.floor(whole / 60))}:${pad(whole % 60)}`;
}

export function logLineSummary(count: number): string {
  return `${count} log line${count === 1 ? '' : 's'}`;
}

export function exportedStatus(count: number): string {
  return `Exported ${count} ${count === 1 ? 'item' : 'items'}.`;
}

/** A settings field as the panel's text fields show it: a text, or empty. */
export function fieldText(value: unknown): string {
  return typeof value === 'string' ? value : '';
}
