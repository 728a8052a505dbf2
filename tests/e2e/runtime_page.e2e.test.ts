// The packaged app's page in the real runtime: the canvas under the splash, titles, smoke mode,
// the error screens, the pipeline's loading rules, the fixed style sheet, and bad manifests.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { inPage, makeSandbox, type Program, type Sandbox } from './lib/session';
import { invoke, makeApp, startApp, waitForText } from './lib/runtimeApp';

let program: Program | undefined;
let sandbox: Sandbox | undefined;

afterEach(async () => {
  await program?.close();
  program = undefined;
  sandbox?.remove();
  sandbox = undefined;
});

const screenshots = process.env.QUILLO_E2E_SCREENSHOTS;
async function screenshot(name: string) {
  if (!screenshots || !program) return;
  mkdirSync(screenshots, { recursive: true });
  await inPage(program.browser, `() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))`);
  await program.browser.saveScreenshot(path.join(screenshots, `${name}.png`));
}

async function run(manifest: string | Buffer | null): Promise<Program> {
  sandbox ??= makeSandbox();
  program = await startApp(sandbox, makeApp(sandbox, 'App', manifest));
  return program;
}

const appJson = (fields: Record<string, unknown>) => JSON.stringify({ bundleId: 'e2e.page', ...fields });

const COUNTER = `import React, { useState } from 'react';
import * as RD from 'react-dom';
export default function Counter() {
  const [n, setN] = useState(0);
  return (
    <main className="p-6">
      <h1 className="text-2xl font-bold text-slate-700">Hello</h1>
      <button id="more" className="px-4 py-2 rounded-2xl bg-red-500/50" onClick={() => setN(n + 1)}>clicked {n}</button>
      <p id="dom">{typeof RD.createPortal}/{typeof RD.createRoot}/{typeof window.ReactDOM.createPortal}/{typeof window.ReactDOM.createRoot}</p>
      <p id="composed" className={['text', 'rose', '600'].join('-')}>a class put together</p>
      <div id="ignored" className="hover:bg-red-500 md:flex bg-gradient-to-r translate-x-2 w-[37px] bg-primary text-muted-foreground">plain</div>
    </main>
  );
}`;

/** The scripts the page has added, in the order it added them. */
const scripts = (p: Program) =>
  inPage<string[]>(p.browser, `() => [...document.querySelectorAll('script[src]')].map((e) => new URL(e.src).pathname)`);

const CLICK_THROUGH = `<!doctype html><html><body>
<button id="more" style="margin:40px;padding:20px" onclick="this.textContent = 'clicked ' + (++window.n)">clicked 0</button>
<script>window.n = 0;</script></body></html>`;

describe('packaged-app page', () => {
  it('lays the splash over an HTML canvas without taking its clicks; it fades and goes', async () => {
    const p = await run(appJson({ appName: 'Clicks', canvasCode: CLICK_THROUGH }));
    // As soon as splash and canvas are both up: what a click at the canvas's button would hit.
    const hit = await inPage<{ x: number; y: number; target: string; splash: string }>(p.browser, `() => new Promise((resolve) => {
      const look = () => {
        const splash = document.querySelector('[data-testid="attribution-splash"]');
        const frame = document.querySelector('iframe');
        const button = frame && frame.contentDocument && frame.contentDocument.getElementById('more');
        if (!splash || !button) return setTimeout(look, 5);
        const f = frame.getBoundingClientRect(), r = button.getBoundingClientRect();
        const x = Math.round(f.x + r.x + r.width / 2), y = Math.round(f.y + r.y + r.height / 2);
        resolve({ x, y, target: document.elementFromPoint(x, y).tagName, splash: splash.textContent });
      };
      look();
    })`);
    await screenshot('runtime-splash');
    expect(hit).toMatchObject({ target: 'IFRAME', splash: 'Built withZOQ Apps by zoqapps.com' });
    await p.browser.performActions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
      actions: [{ type: 'pointerMove', x: hit.x, y: hit.y, origin: 'viewport' }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }]);
    await p.browser.waitUntil(async () => (await inPage(p.browser, `() => document.querySelector('iframe').contentWindow.n`)) === 1, { timeout: 10_000 });

    const splash = await p.browser.$('[data-testid="attribution-splash"]');
    await p.browser.waitUntil(async () => !(await splash.isExisting()) || (await splash.getAttribute('style'))?.includes('opacity: 0'), { timeout: 10_000 });
    await splash.waitForExist({ reverse: true, timeout: 10_000 });
    expect(await p.browser.getTitle()).toBe('Clicks');
  });

  it('renders a component with the page\'s React, titled by windowTitle, styled by the fixed sheet only', async () => {
    const p = await run(appJson({ appName: 'Counter', windowTitle: 'Counter Board', canvasCode: COUNTER, canvasName: 'counter.jsx' }));
    const button = await p.browser.$('#more');
    await button.waitForExist({ timeout: 60_000 });
    await button.click();
    await p.browser.waitUntil(async () => (await button.getText()) === 'clicked 1', { timeout: 10_000 });
    expect(await p.browser.getTitle()).toBe('Counter Board');
    await p.browser.waitUntil(async () => (await invoke(p, 'window.title')) === 'Counter Board', { timeout: 10_000 });
    expect(await p.browser.$('#dom').getText()).toBe('function/function/undefined/function');
    await p.browser.$('[data-testid="attribution-splash"]').waitForExist({ reverse: true, timeout: 10_000 });
    await screenshot('runtime-canvas');

    // Neither the chart nor the icon library, nor the served React copies.
    expect((await scripts(p)).filter((r) => r.startsWith('/vendor/'))).toEqual(['/vendor/babel.min.js']);

    const styles = await inPage<Record<string, string>>(p.browser, `() => {
      const s = (sel) => getComputedStyle(document.querySelector(sel));
      const ignored = s('#ignored');
      return {
        button: s('#more').backgroundColor + ' ' + s('#more').borderTopLeftRadius,
        heading: s('h1').color + ' ' + s('h1').fontSize,
        composed: s('#composed').color,
        ignored: [ignored.backgroundColor, ignored.display, ignored.backgroundImage, ignored.transform, ignored.color].join(' '),
        ignoredWidth: String(document.querySelector('#ignored').getBoundingClientRect().width),
        container: s('.w-screen').backgroundColor + ' ' + s('.w-screen').overflow,
      };
    }`);
    expect(styles.button).toBe('rgba(239, 68, 68, 0.5) 16px');
    expect(styles.heading).toBe('rgb(51, 65, 85) 24px');
    expect(styles.composed).toBe('rgb(225, 29, 72)');
    expect(styles.ignored).toBe('rgba(0, 0, 0, 0) block none none rgb(0, 0, 0)');
    expect(styles.ignoredWidth).not.toBe('37');
    expect(styles.container).toBe('rgb(255, 255, 255) auto');
  });

  it('compiles its canvas at the first start only: later starts load no compiler, a changed canvas is compiled again', async () => {
    sandbox = makeSandbox();
    const box = sandbox;
    const exe = makeApp(box, 'App', appJson({ canvasCode: `export default function A() { return <h1 id="v">first</h1>; }` }));
    const start = async (heading: string) => {
      program = await startApp(box, exe);
      await program.browser.waitUntil(async () => (await program!.browser.$('#v').getText().catch(() => '')) === heading, { timeout: 60_000 });
      // The compiled code is kept once the canvas is up; the next start must find it.
      await program.browser.waitUntil(
        () => inPage<boolean>(program!.browser, `() => caches.open('quillo-compiled-canvas').then((c) => c.match('https://compiled-canvas.invalid/')).then((r) => !!r)`),
        { timeout: 10_000 },
      );
      const compiler = (await scripts(program)).includes('/vendor/babel.min.js');
      await program.close();
      program = undefined;
      return compiler;
    };
    expect(await start('first')).toBe(true);
    expect(await start('first')).toBe(false);
    writeFileSync(path.join(path.dirname(exe), 'manifest.json'), appJson({ canvasCode: `export default function A() { return <h1 id="v">second</h1>; }` }));
    expect(await start('second')).toBe(true);
    expect(await start('second')).toBe(false);
  });

  it('keeps the files the app downloads in the Download folder, never over one', async () => {
    const code = `export default function Report() {
      const save = () => { const a = document.createElement('a'); a.href = 'data:text/csv,month%2Csales'; a.download = 'report.csv'; a.click(); };
      return <button id="save" onClick={save}>Save report</button>;
    }`;
    const p = await run(appJson({ appName: 'Report', canvasCode: code, canvasName: 'report.jsx' }));
    const downloads = path.join(sandbox!.home, 'Downloads');
    await p.browser.$('[data-testid="attribution-splash"]').waitForExist({ reverse: true, timeout: 60_000 });
    for (const name of ['report.csv', 'report (2).csv']) {
      await (await p.browser.$('#save')).click();
      await p.browser.waitUntil(() => existsSync(path.join(downloads, name)) && readFileSync(path.join(downloads, name), 'utf8') !== '', {
        timeout: 20_000,
        timeoutMsg: `${name} was not stored`,
      });
      expect(readFileSync(path.join(downloads, name), 'utf8')).toBe('month,sales');
    }
  });

  it('loads prop-types and lucide-react together, then recharts, for a canvas with icons', async () => {
    const p = await run(appJson({ appName: 'Icons', canvasCode: `import { Star } from 'lucide-react';\nexport default () => <div id="icon"><Star /></div>;` }));
    await (await p.browser.$('#icon svg')).waitForExist({ timeout: 60_000 });
    // Added in this order: prop-types and lucide-react together, recharts once both have loaded.
    expect((await scripts(p)).filter((r) => r.startsWith('/vendor/'))).toEqual([
      '/vendor/babel.min.js', '/vendor/prop-types.min.js', '/vendor/lucide-react.umd.js', '/vendor/recharts.umd.js',
    ]);
  });

  it('smoke mode: "READY " and the first heading, no splash; an HTML canvas gets "READY" and no data APIs', async () => {
    const p = await run(appJson({ appName: 'Smoke', smoke: true, attribution: true, canvasCode: COUNTER }));
    await p.browser.waitUntil(async () => (await invoke(p, 'window.title')) === 'READY Hello', { timeout: 60_000 });
    expect(await p.browser.getTitle()).toBe('READY Hello');
    expect(await p.browser.$('[data-testid="attribution-splash"]').isExisting()).toBe(false);
    await program!.close();

    const html = '<!doctype html><html><body><h1>Inside the frame</h1><script>document.body.dataset.apis = String(typeof window.quilloDesk);</script></body></html>';
    const q = await run(appJson({ appName: 'Page', smoke: 'false', canvasCode: html }));
    await q.browser.waitUntil(async () => (await invoke(q, 'window.title')) === 'READY', { timeout: 30_000 });
    const seen = await inPage<{ title: string; apis: string; page: string }>(q.browser, `() => {
      const frame = document.querySelector('iframe');
      return { title: frame.title, apis: frame.contentDocument.body.dataset.apis, page: typeof window.quilloDesk.storage + '/' + typeof window.quilloDesk.shared };
    }`);
    expect(seen).toEqual({ title: 'Canvas', apis: 'undefined', page: 'object/object' });
  });

  it.each([
    ['no manifest', null, 'could not read '],
    ['an empty file', '', 'JSON'],
    ['text that is not JSON', '{"appName": "Notes",', 'JSON'],
    ['a JSON array', '["appName"]', 'the manifest is not a JSON object'],
    ['invalid UTF-8', Buffer.from([0x7b, 0x22, 0x61, 0x22, 0x3a, 0x22, 0xc3, 0x28, 0x22, 0x7d]), 'not valid UTF-8'],
  ])('%s: the error screen, the title stays "App", no splash', async (_what, manifest, detail) => {
    const p = await run(manifest);
    const body = await waitForText(p, 'This app could not start.');
    expect(body).toContain('Failed to read its manifest: ');
    expect(body).toContain(detail);
    expect(await p.browser.getTitle()).toBe('App');
    expect(await invoke(p, 'window.title')).toBe('App');
    expect(await p.browser.$('[data-testid="attribution-splash"]').isExisting()).toBe(false);
    if (manifest === null) await screenshot('runtime-error');
  });

  it.each([
    ['empty canvasCode', { canvasCode: '' }, "Could not find a component to render. Ensure the code has 'export default'."],
    ['missing canvasCode', {}, "Could not find a component to render. Ensure the code has 'export default'."],
    ['a component that throws while rendering', { canvasCode: 'export default function Broken() { throw new TypeError("no data yet"); }' }, 'TypeError: no data yet'],
    ['code that does not compile', { canvasCode: 'export default () => <div>' }, 'Unable to transpile the component source.'],
  ])('%s: a message in the canvas view, the app title kept', async (_what, fields, message) => {
    const p = await run(appJson({ appName: 'Notes', ...fields }));
    const body = await waitForText(p, message);
    expect(await p.browser.getTitle()).toBe('Notes');
    if (message.startsWith('TypeError')) {
      expect(body).toMatch(/^Runtime Error\n+TypeError: no data yet/);
      await screenshot('runtime-boundary');
    }
  });

  it('a 20 MB canvas and a title with control characters: the canvas, never a blank window', async () => {
    const filler = `// ${'x'.repeat(100)}\n`.repeat(200_000);
    const p = await run(appJson({ windowTitle: 'Bell\u0007 and\ttab\u001b', canvasCode: `${filler}export default () => <h1>Big one</h1>;` }));
    await waitForText(p, 'Big one', 90_000);
    // The document title collapses white space; the window keeps the text as given.
    expect(await p.browser.getTitle()).toBe('Bell\u0007 and tab\u001b');
    expect(await invoke(p, 'window.title')).toBe('Bell\u0007 and\ttab\u001b');
  });
});
