import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { withStorageDisabled } from '../testing/disabledStorage';
import type * as AnalyticsModule from './analytics';

// The build settings and the client library, replaced per test; each test imports a fresh copy
// of the module under test, so its start state begins anew.
const fake = vi.hoisted(() => ({
  key: '',
  loads: 0,
  failLoad: false,
  client: {} as Record<string, ReturnType<typeof vi.fn>>,
}));

vi.mock('@quillo/common/settings', () => ({
  get ANALYTICS_PROJECT_KEY() {
    return fake.key;
  },
  ANALYTICS_HOST: 'http://127.0.0.1:9',
}));

// Reading the default export stands for fetching the library's chunk.
vi.mock('posthog-js', () => ({
  get default() {
    fake.loads++;
    if (fake.failLoad) throw new Error('chunk failed to load');
    return fake.client;
  },
}));

function newClient(): Record<string, ReturnType<typeof vi.fn>> {
  const client: Record<string, ReturnType<typeof vi.fn>> = {
    capture: vi.fn(),
    opt_out_capturing: vi.fn(),
    opt_in_capturing: vi.fn(),
    reset: vi.fn(),
  };
  client.init = vi.fn(() => client);
  return client;
}

type Analytics = typeof AnalyticsModule;
let analytics: Analytics;

beforeEach(async () => {
  fake.key = '';
  fake.loads = 0;
  fake.failLoad = false;
  fake.client = newClient();
  localStorage.clear();
  vi.resetModules();
  analytics = await import('./analytics');
});
afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('without a project key (the shipped default)', () => {
  it('never loads the library and never sends', async () => {
    expect(await analytics.initAnalytics()).toBeNull();
    analytics.trackEvent('app_launched', { context: 'desktop' });
    expect(await analytics.initAnalytics()).toBeNull();
    expect(fake.loads).toBe(0);
  });

  it('still keeps the switch: On, Off stores "1", On removes it', async () => {
    expect(analytics.isAnalyticsEnabled()).toBe(true);
    await analytics.setAnalyticsOptOut(true);
    expect(localStorage.getItem(analytics.ANALYTICS_OPT_OUT_KEY)).toBe('1');
    expect(analytics.isAnalyticsEnabled()).toBe(false);
    await analytics.setAnalyticsOptOut(false);
    expect(localStorage.getItem(analytics.ANALYTICS_OPT_OUT_KEY)).toBeNull();
    expect(analytics.isAnalyticsEnabled()).toBe(true);
    expect(fake.loads).toBe(0);
  });
});

describe('with a project key', () => {
  beforeEach(() => {
    fake.key = 'phc_test';
  });

  it('starts the client once, with the privacy options and the event filter', async () => {
    const started = await analytics.initAnalytics();
    expect(started).toBe(fake.client);
    expect(await analytics.initAnalytics()).toBe(started);
    expect(fake.loads).toBe(1);
    expect(fake.client.init).toHaveBeenCalledTimes(1);
    const { filterOutgoingEvent } = await import('./scrub');
    expect(fake.client.init).toHaveBeenCalledWith('phc_test', {
      api_host: 'http://127.0.0.1:9',
      autocapture: false,
      capture_pageview: false,
      capture_pageleave: false,
      disable_session_recording: true,
      disable_surveys: true,
      respect_dnt: true,
      person_profiles: 'identified_only',
      persistence: 'memory',
      before_send: filterOutgoingEvent,
      advanced_disable_flags: true,
      disable_external_dependency_loading: true,
      capture_exceptions: false,
      capture_heatmaps: false,
      capture_dead_clicks: false,
      capture_performance: false,
    });
  });

  it('drops events sent before the client has started (no queue)', async () => {
    const starting = analytics.initAnalytics();
    analytics.trackEvent('canvas_rendered');
    expect(await analytics.initAnalytics()).toBeNull(); // still loading
    await starting;
    expect(fake.client.capture).not.toHaveBeenCalled();
  });

  it('sends scrubbed properties, an empty object by default, and only names of the table', async () => {
    await analytics.initAnalytics();
    analytics.trackEvent('canvas_saved', { name: 'Budget.jsx', size: 'm', meta: { path: '/x', ok: true } });
    analytics.trackEvent('canvas_renamed');
    analytics.trackEvent('not_in_table' as never, { a: 1 });
    expect(fake.client.capture.mock.calls).toEqual([
      ['canvas_saved', { size: 'm', meta: { ok: true } }],
      ['canvas_renamed', {}],
    ]);
  });

  it('never throws, whatever the client does', async () => {
    await analytics.initAnalytics();
    fake.client.capture.mockImplementation(() => {
      throw new Error('client broke');
    });
    expect(() => analytics.trackEvent('export_png')).not.toThrow();
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    fake.client.capture.mockReset();
    expect(() => analytics.trackEvent('export_pdf', cyclic)).not.toThrow();
  });

  it('goes silent after an opt-out and sends again after opting in', async () => {
    await analytics.initAnalytics();
    await analytics.setAnalyticsOptOut(true);
    expect(fake.client.opt_out_capturing).toHaveBeenCalledTimes(1);
    expect(fake.client.reset).toHaveBeenCalledTimes(1);
    analytics.trackEvent('share_opened');
    expect(fake.client.capture).not.toHaveBeenCalled();

    await analytics.setAnalyticsOptOut(false);
    expect(fake.client.opt_in_capturing).toHaveBeenCalledWith({ captureEventName: false });
    expect(fake.client.init).toHaveBeenCalledTimes(1);
    analytics.trackEvent('share_opened');
    expect(fake.client.capture).toHaveBeenCalledWith('share_opened', {});
  });

  it('does not start for a user who opted out, and starts once they opt in', async () => {
    localStorage.setItem(analytics.ANALYTICS_OPT_OUT_KEY, '1');
    expect(await analytics.initAnalytics()).toBeNull();
    expect(fake.loads).toBe(0);
    await analytics.setAnalyticsOptOut(false);
    expect(fake.loads).toBe(1);
    expect(fake.client.opt_in_capturing).toHaveBeenCalledTimes(1);
    analytics.trackEvent('app_launched', { context: 'desktop' });
    expect(fake.client.capture).toHaveBeenCalledWith('app_launched', { context: 'desktop' });
  });

  it('silences a client that finishes loading after the user opted out', async () => {
    const starting = analytics.initAnalytics();
    await analytics.setAnalyticsOptOut(true);
    await starting;
    expect(fake.client.opt_out_capturing).toHaveBeenCalledTimes(1);
    analytics.trackEvent('canvas_rendered');
    expect(fake.client.capture).not.toHaveBeenCalled();
  });

  it('loads the library once when the user opts back in while it is loading', async () => {
    const first = analytics.initAnalytics();
    await analytics.setAnalyticsOptOut(true);
    await analytics.setAnalyticsOptOut(false);
    await first;
    expect(fake.loads).toBe(1);
    expect(fake.client.init).toHaveBeenCalledTimes(1);
  });

  it('returns null when loading fails, and a later call tries again', async () => {
    fake.failLoad = true;
    expect(await analytics.initAnalytics()).toBeNull();
    fake.failLoad = false;
    expect(await analytics.initAnalytics()).toBe(fake.client);
    expect(fake.loads).toBe(2);
  });
});

describe('notice and storage failures', () => {
  it('stores the dismissed notice', () => {
    expect(analytics.isAnalyticsNoticeDismissed()).toBe(false);
    analytics.dismissAnalyticsNotice();
    expect(localStorage.getItem(analytics.ANALYTICS_NOTICE_KEY)).toBe('1');
    expect(analytics.isAnalyticsNoticeDismissed()).toBe(true);
  });

  it('with storage unavailable the notice counts as dismissed and analytics as enabled', () => {
    withStorageDisabled(() => {
      expect(analytics.isAnalyticsNoticeDismissed()).toBe(true);
      expect(analytics.isAnalyticsEnabled()).toBe(true);
      expect(() => analytics.dismissAnalyticsNotice()).not.toThrow();
    });
  });

  it('ignores a storage error when opting out', async () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    await expect(analytics.setAnalyticsOptOut(true)).resolves.toBeUndefined();
  });
});
