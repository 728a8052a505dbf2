/**
 * Anonymous product analytics. Off unless the build carries a project key: without one the
 * client library is never fetched and nothing goes to the network. With a key, the library is
 * loaded on demand as its own chunk and started so that it neither fetches configuration nor
 * loads or runs code from the service; the service's settings cannot switch anything on.
 */
import type { PostHog, PostHogConfig } from 'posthog-js';
import { ANALYTICS_HOST, ANALYTICS_PROJECT_KEY } from '@quillo/common/settings';
import { pageStorage, removeStoredKey, writeStoredText } from '../library/browserStorage';
import { isAnalyticsEventName, type AnalyticsEventName } from './events';
import { filterOutgoingEvent, scrubAnalyticsProps } from './scrub';

/** "1": the user turned analytics off. */
export const ANALYTICS_OPT_OUT_KEY = 'tovik_telemetry_optout_v1';
/** "1": the user dismissed the analytics notice. */
export const ANALYTICS_NOTICE_KEY = 'tovik_telemetry_notice_v1';

export type AnalyticsClient = Pick<PostHog, 'capture' | 'opt_out_capturing' | 'opt_in_capturing' | 'reset'>;

// Typed against the library's own configuration, so a misspelt option fails the build.
function clientOptions(apiHost: string): Partial<PostHogConfig> {
  return {
    api_host: apiHost,
    autocapture: false,
    capture_pageview: false,
    capture_pageleave: false,
    disable_session_recording: true,
    disable_surveys: true,
    respect_dnt: true,
    person_profiles: 'identified_only',
    persistence: 'memory',
    before_send: filterOutgoingEvent,
    // No remote configuration (it also carries the flags request) and no scripts from the
    // service: what the client does is decided here, never by the service.
    advanced_disable_flags: true,
    disable_external_dependency_loading: true,
    capture_exceptions: false,
    capture_heatmaps: false,
    capture_dead_clicks: false,
    capture_performance: false,
  };
}

let client: AnalyticsClient | null = null;
let startBegun = false;
let loading: Promise<AnalyticsClient | null> | null = null;

function ignoringErrors(run: () => void): void {
  try {
    run();
  } catch {
    // The client's failures never reach the page.
  }
}

function silence(target: AnalyticsClient): void {
  if (typeof target.opt_out_capturing === 'function') ignoringErrors(() => target.opt_out_capturing());
  if (typeof target.reset === 'function') ignoringErrors(() => target.reset());
}

async function loadClient(): Promise<AnalyticsClient | null> {
  try {
    const { default: posthog } = await import('posthog-js');
    const started = posthog.init(ANALYTICS_PROJECT_KEY, clientOptions(ANALYTICS_HOST)) ?? posthog;
    client = started;
    // The user may have opted out while the library was loading.
    if (!isAnalyticsEnabled()) silence(started);
    return started;
  } catch {
    startBegun = false;
    return null;
  }
}

/**
 * Starts the client once; the client, or null without a key, after an opt-out, while the
 * library is still loading, or when loading failed (a later call tries again).
 */
export async function initAnalytics(): Promise<AnalyticsClient | null> {
  if (startBegun) return client;
  if (!isAnalyticsEnabled()) return null;
  if (!ANALYTICS_PROJECT_KEY) return null;
  startBegun = true;
  // The library was started before an opt-out; it lives for the page's life.
  if (client) return client;
  loading ??= loadClient().finally(() => {
    loading = null;
  });
  return loading;
}

/**
 * Sends one event when analytics are active; true only when the client took it for sending (it
 * refuses, for example, under an opt-out or in an automated browser). Never throws.
 */
export function captureEvent(name: AnalyticsEventName, properties: Record<string, unknown> = {}): boolean {
  try {
    if (!client || !isAnalyticsEnabled() || !isAnalyticsEventName(name)) return false;
    const started = client;
    const scrubbed = scrubAnalyticsProps(properties);
    let taken = false;
    ignoringErrors(() => {
      taken = started.capture(name, scrubbed) !== undefined;
    });
    return taken;
  } catch {
    // Reading the opt-out flag or copying properties must not break the caller either.
    return false;
  }
}

/** Sends one event when analytics are active; otherwise does nothing. Never throws. */
export function trackEvent(name: AnalyticsEventName, properties: Record<string, unknown> = {}): void {
  captureEvent(name, properties);
}

/** True unless the user turned analytics off (also true when storage is unavailable). */
export function isAnalyticsEnabled(): boolean {
  try {
    return pageStorage().getItem(ANALYTICS_OPT_OUT_KEY) !== '1';
  } catch {
    return true;
  }
}

/**
 * Stores or clears the opt-out. Opting out silences the client; opting in starts it again and
 * lifts the library's own opt-out, which it would otherwise keep.
 */
export async function setAnalyticsOptOut(optOut: boolean): Promise<void> {
  if (optOut) {
    writeStoredText(ANALYTICS_OPT_OUT_KEY, '1');
    if (client) silence(client);
    return;
  }
  removeStoredKey(ANALYTICS_OPT_OUT_KEY);
  startBegun = false;
  const started = await initAnalytics();
  if (started && typeof started.opt_in_capturing === 'function') {
    // No event of the library's own for the opt-in: only events of the table are sent.
    ignoringErrors(() => started.opt_in_capturing({ captureEventName: false }));
  }
}

/** True when the notice was dismissed, or when storage is unavailable. */
export function isAnalyticsNoticeDismissed(): boolean {
  try {
    return pageStorage().getItem(ANALYTICS_NOTICE_KEY) === '1';
  } catch {
    return true;
  }
}

export function dismissAnalyticsNotice(): void {
  writeStoredText(ANALYTICS_NOTICE_KEY, '1');
}
