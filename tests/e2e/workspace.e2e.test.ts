// The workspace as a new user meets it in the real window: Ctrl+V with a page or a component
// on the clipboard opens the editor, saving renders it in the canvas frame, and the library
// survives a restart. Set QUILLO_SCREENSHOT_DIR to keep screenshots of the three states.
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { inPage, makeSandbox, startProgram, type Program, type Sandbox } from './lib/session';
import { createCanvas } from './lib/workspace';

let program: Program | undefined;
let sandbox: Sandbox | undefined;

const HTML_PAGE = `<!doctype html><html><head><title>Hello</title></head>
<body style="font-family:sans-serif"><h1 id="hello">Hello from a pasted page</h1></body></html>`;

const COMPONENT = `import React, { useState } from 'react';
interface Props { start?: number }
export default function Counter({ start = 2 }: Props) {
  const [n, setN] = useState<number>(start);
  return <div className="p-8"><h1 className="text-2xl font-bold">Counter {n}</h1>
    <button className="mt-4 rounded bg-blue-600 px-4 py-2 text-white" onClick={() => setN(n + 1)}>Add</button></div>;
}`;

async function screenshot(browser: WebdriverIO.Browser, name: string) {
  const dir = process.env.QUILLO_SCREENSHOT_DIR;
  if (!dir) return;
  // Fonts loaded and two frames painted since.
  await inPage(browser, `() => document.fonts.ready.then(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))))`);
  await browser.saveScreenshot(path.join(dir, `${name}.png`));
}

/** Records the type of every window message so a test can wait for the frame's `rendered`. */
const recordMessages = `() => { window.__seen = []; addEventListener('message', (e) => window.__seen.push(e.data && e.data.type)); }`;

async function waitForRendered(browser: WebdriverIO.Browser) {
  await browser.waitUntil(async () => (await inPage<string[]>(browser, `() => window.__seen`)).includes('rendered'), {
    timeout: 60_000,
    timeoutMsg: 'the canvas frame did not post rendered',
  });
  const seen = await inPage<string[]>(browser, `() => window.__seen`);
  expect(seen).not.toContain('error');
}

async function pasteAndRun(browser: WebdriverIO.Browser, text: string, name: string) {
  await inPage(browser, `(text) => window.__QUILLO__.invoke('clipboard.writeText', { text })`, text);
  await (await browser.$('body')).click();
  await browser.keys(['Control', 'v']);
  const area = await browser.$('textarea');
  await area.waitForExist({ timeout: 10_000 });
  await browser.waitUntil(async () => (await area.getValue()) === text, { timeout: 10_000, timeoutMsg: 'the editor did not get the clipboard text' });
  await (await browser.$('input[placeholder="e.g. My Fitness Tracker"]')).setValue(name);
  await inPage(browser, recordMessages);
  await (await browser.$('button=Run App')).click();
  await waitForRendered(browser);
}

describe('workspace in the real window', () => {
  it('pastes a page and a component, renders both, and keeps them over a restart', async () => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox });
    let { browser } = program;
    await browser.setWindowSize(1200, 800);
    await (await browser.$('h2=No canvas open')).waitForExist({ timeout: 20_000 });
    await screenshot(browser, 'empty-state');

    await pasteAndRun(browser, HTML_PAGE, 'Hello Page');
    const cards = () => browser.$$('[data-testid^="canvas-card-"]');
    expect(await (await cards()).length).toBe(1);

    await inPage(browser, `(text) => window.__QUILLO__.invoke('clipboard.writeText', { text })`, COMPONENT);
    // With a canvas open Ctrl+V is the page's own: open the editor through New and paste there.
    await (await browser.$('button=New')).click();
    const area = await browser.$('textarea');
    await area.waitForExist();
    await area.click();
    await browser.keys(['Control', 'v']);
    await browser.waitUntil(async () => (await area.getValue()) === COMPONENT, { timeout: 10_000, timeoutMsg: 'the text area did not take the paste' });
    await (await browser.$('input[placeholder="e.g. My Fitness Tracker"]')).setValue('Counter');
    await screenshot(browser, 'editor');
    await inPage(browser, recordMessages);
    await (await browser.$('button=Run App')).click();
    await waitForRendered(browser);
    await screenshot(browser, 'rendered-canvas');
    const names = async () => {
      const titles: string[] = [];
      for (const card of await cards()) titles.push((await card.$('button').getAttribute('title')) ?? '');
      return titles;
    };
    expect(await names()).toEqual(['Hello Page.jsx', 'Counter.jsx']);

    await program.close();
    program = await startProgram({ sandbox });
    browser = program.browser;
    await browser.waitUntil(async () => (await names()).length === 2, { timeout: 20_000, timeoutMsg: 'the library did not come back' });
    expect(await names()).toEqual(['Hello Page.jsx', 'Counter.jsx']);
    const selected = await browser.$('[data-testid^="canvas-card-"][aria-selected="true"]');
    expect(await selected.$('button').getAttribute('title')).toBe('Hello Page.jsx');
  });

  it('shows a component after a restart with the code compiled before it, not compiled again', async () => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox });
    await inPage(program.browser, recordMessages);
    await createCanvas(program.browser, 'Kept', 'export default function App() { return <h1 id="kept">from the source</h1>; }');
    await waitForRendered(program.browser);
    // The entry the compile left, changed so that the canvas shows where its code came from.
    const changed = await program.browser.waitUntil(
      () =>
        inPage<boolean>(
          program!.browser,
          `async () => {
            const cache = await caches.open('quillo-compiled-canvases');
            for (const key of await cache.keys()) {
              const entry = await (await cache.match(key)).json();
              if (!entry.source.includes('from the source')) continue;
              entry.compiled = entry.compiled.replace('from the source', 'from the kept code');
              await cache.put(key, new Response(JSON.stringify(entry)));
              return true;
            }
            return false;
          }`,
        ),
      { timeout: 10_000, timeoutMsg: 'the compile left no entry' },
    );
    expect(changed).toBe(true);

    await program.close();
    program = await startProgram({ sandbox });
    const { browser } = program;
    await browser.waitUntil(
      async () => {
        await browser.switchFrame(null);
        const frame = await browser.$('#canvas-iframe');
        if (!(await frame.isExisting())) return false;
        await browser.switchFrame(frame);
        const heading = await browser.$('#kept');
        return (await heading.isExisting()) && (await heading.getText()) === 'from the kept code';
      },
      { timeout: 30_000, timeoutMsg: 'the canvas did not show the kept code' },
    );
    await browser.switchFrame(null);
  });

  it('opens with an empty editor when the clipboard holds no text', async () => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox });
    const { browser } = program;
    await (await browser.$('h2=No canvas open')).waitForExist({ timeout: 20_000 });
    await inPage(browser, `() => window.__QUILLO__.invoke('clipboard.writeText', { text: '' })`);
    await (await browser.$('body')).click();
    await browser.keys(['Control', 'v']);
    const area = await browser.$('textarea');
    await area.waitForExist({ timeout: 10_000 });
    expect(await area.getValue()).toBe('');
    expect(await (await browser.$('button=Run App')).isEnabled()).toBe(false);
  });
});
