// The analytics wrapper with the real client library in headless Chromium, against a stand-in
// ingestion host on 127.0.0.1: exactly which events and properties leave the page, and that a
// build without a project key fetches neither the library nor anything else.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { build } from 'esbuild';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { launchChromium, type TestBrowser } from '@quillo/common/testing/chromium';
import { startStaticServer, type StaticServer } from '@quillo/common/testing/staticServer';
import { startStandInIngestion, type ReceivedEvent, type StandInIngestion } from './testing/standInIngestion';
import type * as Index from './index';
import { SCRUBBED_KEYS } from './scrub';

const here = path.dirname(fileURLToPath(import.meta.url));

interface TestSite {
  server: StaticServer;
  /** URL path of the chunk that holds the client library. */
  libraryChunk: string;
  dir: string;
}

/** Bundles a page exposing the wrapper as `window.analyticsUnderTest`, with the given build settings. */
async function buildSite(env: Record<string, string>): Promise<TestSite> {
  const dir = await fs.mkdtemp(path.join(os.tmpdir(), 'quillo-analytics-page-'));
  const entry = path.join(dir, 'entry.ts');
  await fs.writeFile(
    entry,
    `import * as analytics from ${JSON.stringify(path.join(here, 'index.ts'))};\n` +
      `(window as unknown as { analyticsUnderTest: typeof analytics }).analyticsUnderTest = analytics;\n`,
  );
  const out = path.join(dir, 'site');
  const result = await build({
    entryPoints: { entry },
    bundle: true,
    splitting: true,
    format: 'esm',
    target: ['es2020'],
    outdir: out,
    metafile: true,
    define: { 'process.env.NODE_ENV': '"production"', 'import.meta.env': JSON.stringify(env) },
    logLevel: 'warning',
  });
  await fs.writeFile(path.join(out, 'index.html'), '<!doctype html><html><body><script type="module" src="/entry.js"></script></body></html>');
  const chunk = Object.entries(result.metafile.outputs).find(([, output]) =>
    Object.keys(output.inputs).some((input) => input.includes('node_modules/posthog-js/')),
  );
  if (!chunk) throw new Error('the client library was not bundled');
  const entryOutput = Object.entries(result.metafile.outputs).find(([, output]) => output.entryPoint?.endsWith('entry.ts'))!;
  // The library is its own chunk, not part of the page's entry.
  expect(Object.keys(entryOutput[1].inputs).some((input) => input.includes('node_modules/posthog-js/'))).toBe(false);
  const server = await startStaticServer({ root: out });
  return { server, libraryChunk: '/' + path.relative(out, path.resolve(chunk[0])).split(path.sep).join('/'), dir };
}

// The desktop web view's user agent. The client library drops events from browsers that look
// automated (a headless user agent, navigator.webdriver), as the test browser does; the page
// sees the web view the users have instead.
const WEB_VIEW_USER_AGENT = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15';

async function openSite(browser: TestBrowser, site: TestSite): Promise<Page> {
  const page = await browser.newPage();
  await page.addInitScript((userAgent) => {
    Object.defineProperty(Navigator.prototype, 'webdriver', { get: () => false });
    Object.defineProperty(Navigator.prototype, 'userAgent', { get: () => userAgent });
    Object.defineProperty(Navigator.prototype, 'userAgentData', { get: () => undefined });
  }, WEB_VIEW_USER_AGENT);
  await page.goto(site.server.url('/index.html'));
  await page.waitForFunction(() => 'analyticsUnderTest' in window);
  return page;
}

type Wrapper = typeof Index;
const call = <T>(page: Page, run: (a: Wrapper) => T | Promise<T>) =>
  page.evaluate(`(${run.toString()})(window.analyticsUnderTest)`) as Promise<T>;

/** The properties the page gave: what remains without the client's own ("$...", token, distinct_id). */
function pageProperties(event: ReceivedEvent): Record<string, unknown> {
  return Object.fromEntries(Object.entries(event.properties).filter(([key]) => !key.startsWith('$') && key !== 'token' && key !== 'distinct_id'));
}

let browser: TestBrowser;
let ingestion: StandInIngestion;
const sites: TestSite[] = [];

beforeAll(async () => {
  ingestion = await startStandInIngestion();
  browser = await launchChromium();
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await ingestion?.close();
  for (const site of sites) {
    await site.server.close();
    await fs.rm(site.dir, { recursive: true, force: true });
  }
});

describe('a build with a project key pointed at the stand-in host', () => {
  it('sends exactly the tracked events, scrubbed, and nothing while opted out', async () => {
    const site = await buildSite({ VITE_ANALYTICS_PROJECT_KEY: 'phc_standin', VITE_ANALYTICS_HOST: ingestion.origin });
    sites.push(site);
    const page = await openSite(browser, site);
    expect(site.server.requests).not.toContain(site.libraryChunk);

    const started = await call(page, async (a) => {
      a.trackEvent('canvas_rendered'); // before the start: dropped, no queue
      return (await a.initAnalytics()) !== null;
    });
    expect(started).toBe(true);
    expect(site.server.requests).toContain(site.libraryChunk);

    await call(page, async (a) => {
      a.trackEvent('app_launched', { context: 'desktop' });
      a.trackEvent('canvas_saved', {
        source: 'paste',
        size: 'm',
        total_canvases: 3,
        categorized: true,
        name: 'Budget Tracker.jsx',
        code: 'export default function App() {}',
        meta: { path: '/home/ana/Documents/budget.zoqapp', email: 'ana@example.com', ok: true, deeper: { bundleId: 'com.x.y', kept: 1 } },
        items: [{ name: 'kept inside lists' }],
      });
      a.trackEvent('canvas_renamed');
      await a.setAnalyticsOptOut(true);
      a.trackEvent('share_opened'); // opted out: never sent
      await a.setAnalyticsOptOut(false);
      a.trackEvent('export_png');
      a.trackEvent('onboarding_completed');
    });

    const events = await ingestion.waitForEvents(5);
    expect(events.map((e) => e.event)).toEqual(['app_launched', 'canvas_saved', 'canvas_renamed', 'export_png', 'onboarding_completed']);
    expect(events.map(pageProperties)).toEqual([
      { context: 'desktop' },
      {
        source: 'paste',
        size: 'm',
        total_canvases: 3,
        categorized: true,
        meta: { ok: true, deeper: { kept: 1 } },
        items: [{ name: 'kept inside lists' }],
      },
      {},
      {},
      {},
    ]);
    for (const event of events) {
      expect(event.properties.$ip).toBeNull();
      // No page address under any name ($current_url, $pathname, $referrer, $host, $session_entry_url, ...);
      // the one host the client names is the analytics host it was given.
      expect(Object.keys(event.properties).filter((key) => /url|pathname|referr|host/i.test(key) && key !== '$lib_custom_api_host')).toEqual([]);
      for (const key of SCRUBBED_KEYS) expect(event.properties).not.toHaveProperty(key);
      expect(event.properties.token).toBe('phc_standin');
      expect(event.properties.$lib_custom_api_host).toBe(ingestion.origin);
    }

    // Only event batches reached the host: no remote configuration, flags or scripts.
    const paths = new Set(ingestion.requests.filter((r) => r.method !== 'OPTIONS').map((r) => `${r.method} ${r.path}`));
    for (const entry of paths) expect(entry).toMatch(/^POST \/(i\/v0\/)?e\/?$/);
    // And the page fetched nothing from anywhere else than its own site.
    expect(site.server.requests.every((p) => p === '/index.html' || p.endsWith('.js') || p === '/favicon.ico')).toBe(true);
    // Nothing follows later either (the client sends its queue every few seconds).
    await page.waitForTimeout(3_500);
    expect(ingestion.events).toHaveLength(5);
    await page.close();
  });
});

describe('the default build (no project key)', () => {
  it('neither fetches the library nor sends anything', async () => {
    const site = await buildSite({});
    sites.push(site);
    const before = ingestion.requests.length;
    const page = await openSite(browser, site);
    const outside: string[] = [];
    page.on('request', (request) => {
      if (!request.url().startsWith(site.server.origin)) outside.push(request.url());
    });
    const result = await call(page, async (a) => {
      const client = await a.initAnalytics();
      a.trackEvent('app_launched', { context: 'desktop' });
      const onAtStart = a.isAnalyticsEnabled();
      await a.setAnalyticsOptOut(true);
      const flag = localStorage.getItem(a.ANALYTICS_OPT_OUT_KEY);
      await a.setAnalyticsOptOut(false);
      a.trackEvent('canvas_rendered');
      return { client: client === null, onAtStart, flag, cleared: localStorage.getItem(a.ANALYTICS_OPT_OUT_KEY), on: a.isAnalyticsEnabled() };
    });
    expect(result).toEqual({ client: true, onAtStart: true, flag: '1', cleared: null, on: true });
    // Give a would-be batch time to leave the page, then make sure none did.
    await page.waitForTimeout(3_500);
    expect(site.server.requests).not.toContain(site.libraryChunk);
    expect(ingestion.requests.length).toBe(before);
    expect(outside).toEqual([]);
    await page.close();
  });
});
