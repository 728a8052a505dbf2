/**
 * What leaves the page: event properties without personal keys, and outgoing events without the
 * client's address or the page's address.
 */
import type { CaptureResult } from 'posthog-js';
import { isPlainObject } from '@quillo/common/plainObject';

/** Matched exactly, letter case included, at every depth of nested objects. */
export const SCRUBBED_KEYS: ReadonlySet<string> = new Set([
  'code',
  'canvas_code',
  'editCode',
  'file_path',
  'filePath',
  'path',
  'name',
  'canvas_name',
  'app_name',
  'appName',
  'window_title',
  'windowTitle',
  'bundle_id',
  'bundleId',
  'icon_path',
  'iconPath',
  'email',
]);

/**
 * Page-address properties the client adds on its own, and their copies from the start of the
 * session, which the client adds to every event as well.
 */
export const DROPPED_CLIENT_PROPERTIES: readonly string[] = [
  '$current_url',
  '$pathname',
  '$referrer',
  '$referring_domain',
  '$host',
  '$session_entry_url',
  '$session_entry_pathname',
  '$session_entry_referrer',
  '$session_entry_referring_domain',
  '$session_entry_host',
];

/** A new object without the scrubbed keys; lists and other values are copied unchanged. */
export function scrubAnalyticsProps(properties: unknown): Record<string, unknown> {
  if (!isPlainObject(properties)) return {};
  const scrubbed: Record<string, unknown> = {};
  for (const key of Object.keys(properties)) {
    if (SCRUBBED_KEYS.has(key)) continue;
    const value = properties[key];
    // defineProperty: a key such as "__proto__" stays a plain own key of the copy.
    Object.defineProperty(scrubbed, key, {
      value: isPlainObject(value) ? scrubAnalyticsProps(value) : value,
      enumerable: true,
      writable: true,
      configurable: true,
    });
  }
  return scrubbed;
}

/** The client's last step before sending: returns the event it was given, changed. */
export function filterOutgoingEvent(event: CaptureResult | null): CaptureResult | null {
  if (!event) return event;
  const properties = (isPlainObject(event.properties) ? event.properties : {}) as Record<string, unknown>;
  properties.$ip = null;
  for (const key of DROPPED_CLIENT_PROPERTIES) delete properties[key];
  event.properties = properties as CaptureResult['properties'];
  return event;
}
