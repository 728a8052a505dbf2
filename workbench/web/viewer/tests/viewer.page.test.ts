import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import fs from 'node:fs/promises';
import path from 'node:path';
import { createRequire } from 'node:module';
import type { Page } from 'playwright-core';
import { launchChromium, type TestBrowser } from '@quillo/common/testing/chromium';
import { startStaticServer, type Route, type StaticServer } from '@quillo/common/testing/staticServer';
import { publishSite, type Site } from '../../share-view/tests/pages';
import { componentName, stripModuleLines, VIEWER_TEXTS } from '../viewer';

const require = createRequire(import.meta.url);

describe('reading App.jsx', () => {
  it.each([
    ['export default App;', 'App'],
    ['export default Counter', 'Counter'],
    ['export default function Main() {}', 'function'],
    ['const A = 1;', 'App'],
  ])('%j names %j', (source, name) => {
    expect(componentName(source)).toBe(name);
  });

  it('drops one-line imports and the "export default Name" line only', () => {
    const source = ["import React, { useState } from 'react';", '  import x from "y"  ;', 'const a = 1;', 'export default App;', 'export default function B() {}'].join('\n');
    expect(stripModuleLines(source)).toBe(['const a = 1;', 'export default function B() {}'].join('\n'));
  });
});

describe('the viewer page in Chromium', () => {
  let site: Site;
  let server: StaticServer;
  let cdn: StaticServer;
  let browser: TestBrowser;
  const routes: Record<string, Route> = {};
  const cdnRoutes: Record<string, Route> = {};

  beforeAll(async () => {
    cdn = await startStaticServer({ routes: cdnRoutes });
    site = await publishSite({ VITE_ESM_CDN_BASE_URL: cdn.origin, VITE_SCRIPT_CDN_BASE_URL: cdn.origin }, routes);
    server = site.server;
    browser = await launchChromium();
  });
  afterAll(async () => {
    await browser?.close();
    await site?.close();
    await cdn?.close();
  });

  async function open(app: string | null): Promise<Page> {
    if (app === null) delete routes['/viewer/App.jsx'];
    else routes['/viewer/App.jsx'] = { body: app, type: 'text/javascript' };
    const page = await browser.newPage();
    // Counts print requests instead of opening the print dialog.
    await page.addInitScript(() => {
      (window as unknown as { prints: number }).prints = 0;
      window.print = () => {
        (window as unknown as { prints: number }).prints++;
      };
    });
    await page.goto(server.url('/viewer/index.html'));
    await page.waitForFunction(() => document.getElementById('root')!.childElementCount > 0);
    return page;
  }

  const errorBox = (page: Page) => page.locator('#error-box').textContent();

  it('renders App.jsx with its hooks and no imports, from the local library copies; the button prints', async () => {
    const app = [
      "import React, { useState } from 'react';",
      'function Counter() {',
      '  const [n, setN] = useState(2);',
      '  const doubled = useMemo(() => n * 2, [n]);',
      '  return <button id="c" onClick={() => setN(n + 1)}>{doubled}</button>;',
      '}',
      'export default Counter;',
    ].join('\n');
    const page = await open(app);
    expect(await page.title()).toBe('Component Viewer');
    expect(await page.locator('html').getAttribute('lang')).toBe('no');
    await page.click('#c');
    expect(await page.locator('#c').textContent()).toBe('6');
    const button = page.locator('#pdf-btn');
    expect(await button.textContent()).toBe('Eksporter PDF');
    await button.click();
    expect(await page.evaluate(() => (window as unknown as { prints: number }).prints)).toBe(1);
    // Nothing from the CDN (the local copies were there) and no analytics without a key.
    expect(cdn.requests).toEqual([]);
    await page.close();
  });

  it.each([
    ['App.jsx is missing', null, VIEWER_TEXTS.loadFailed],
    ['the named component is empty', 'let Missing;\nexport default Missing;', VIEWER_TEXTS.notFound('Missing')],
    ['the named component does not exist', 'const Other = () => null;\nexport default Missing;', 'Missing is not defined'],
    // The export line stays and the script engine refuses it.
    ['the default export is a function declaration', 'export default function App() { return <p/>; }', "Unexpected token 'export'"],
  ])('shows the error box and hides the button when %s', async (_name, app, text) => {
    const page = await open(app);
    expect(await page.locator('#error-box h2').textContent()).toBe(VIEWER_TEXTS.errorHeading);
    expect(await errorBox(page)).toContain(text);
    expect(await page.locator('#pdf-btn').isHidden()).toBe(true);
    await page.close();
  });

  it('takes Babel from the script CDN, pinned, when the local copy is missing', async () => {
    const babel = path.join(site.dist, 'canvas-runtime/vendor/babel.min.js');
    await fs.rename(babel, babel + '.away');
    cdnRoutes['/@babel/standalone@7.29.7/babel.min.js'] = { body: await fs.readFile(require.resolve('@babel/standalone/babel.min.js')), type: 'text/javascript' };
    try {
      const page = await open('const App = () => <p id="p">ok</p>;\nexport default App;');
      expect(await page.locator('#p').textContent()).toBe('ok');
      expect(cdn.requests).toEqual(['/@babel/standalone@7.29.7/babel.min.js']);
      await page.close();
    } finally {
      await fs.rename(babel + '.away', babel);
    }
  });
});

describe('the viewer with an analytics key', () => {
  let site: Site;
  let server: StaticServer;
  let ingestion: StaticServer;
  let browser: TestBrowser;

  beforeAll(async () => {
    // Stands in for the service's page script: leaves the page's queue in place to be read.
    ingestion = await startStaticServer({
      routes: { '/static/array.js': { body: 'window.__queued = { init: window.posthog._i, calls: window.posthog };', type: 'text/javascript' } },
    });
    site = await publishSite(
      { VITE_ANALYTICS_PROJECT_KEY: 'phc_test', VITE_ANALYTICS_HOST: ingestion.origin, VITE_SCRIPT_CDN_BASE_URL: ingestion.origin },
      { '/viewer/App.jsx': { body: 'const App = () => <p id="p">ok</p>;\nexport default App;' } },
    );
    server = site.server;
    browser = await launchChromium();
  });
  afterAll(async () => {
    await browser?.close();
    await site?.close();
    await ingestion?.close();
  });

  it('starts analytics with the private options and sends viewer_opened and viewer_pdf_exported', async () => {
    const page = await browser.newPage();
    await page.addInitScript(() => {
      window.print = () => {};
    });
    await page.goto(server.url('/viewer/index.html'));
    await page.locator('#p').waitFor();
    await page.click('#pdf-btn');
    await page.waitForFunction(() => (window as unknown as { __queued?: unknown }).__queued !== undefined);
    const queued = await page.evaluate(() => {
      const q = (window as unknown as { __queued: { init: [string, Record<string, unknown>][]; calls: unknown[][] } }).__queued;
      const [key, config] = q.init[0];
      const event = { properties: { $current_url: 'u', $pathname: 'p', $referrer: 'r', $referring_domain: 'd', $host: 'h', kept: 1 } };
      return { key, config: { ...config, before_send: undefined }, scrubbed: (config.before_send as (e: unknown) => unknown)(event), calls: [...q.calls] };
    });
    expect(queued.key).toBe('phc_test');
    expect(queued.config).toMatchObject({
      api_host: ingestion.origin,
      autocapture: false,
      capture_pageview: false,
      capture_pageleave: false,
      disable_session_recording: true,
      respect_dnt: true,
      person_profiles: 'identified_only',
      persistence: 'memory',
    });
    expect(queued.scrubbed).toEqual({ properties: { kept: 1 } });
    expect(queued.calls).toEqual([
      ['capture', 'viewer_opened'],
      ['capture', 'viewer_pdf_exported'],
    ]);
    await page.close();
  });
});
