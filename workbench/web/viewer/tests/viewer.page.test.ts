import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import fs from 'node:fs/promises';
import path from 'node:path';
import { createRequire } from 'node:module';
import type { Page } from 'playwright-core';
import { launchChromium, type TestBrowser } from '@quillo/common/testing/chromium';
import { startStaticServer, type Route, type StaticServer } from '@quillo/common/testing/staticServer';
import { buildSite } from '../../share-view/tests/pages';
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
  let site: Awaited<ReturnType<typeof buildSite>>;
  let server: StaticServer;
  let cdn: StaticServer;
  let browser: TestBrowser;
  const routes: Record<string, Route> = {};
  const cdnRoutes: Record<string, Route> = {};

  beforeAll(async () => {
    cdn = await startStaticServer({ routes: cdnRoutes });
    site = await buildSite({ VITE_ESM_CDN_BASE_URL: cdn.origin, VITE_SCRIPT_CDN_BASE_URL: cdn.origin });
    server = await startStaticServer({ root: site.dist, routes });
    browser = await launchChromium();
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
    await cdn?.close();
    await site?.remove();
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
