// Searching a large library in the real window: 3,000 canvases in the projects folder, typed
// queries over names, code and category names, the counter, "No matches" and Esc.
// Set QUILLO_SCREENSHOT_DIR to keep a screenshot of a search.
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { inPage, makeSandbox, startProgram, type Program, type Sandbox } from './lib/session';

let program: Program | undefined;
let sandbox: Sandbox | undefined;

const COUNT = 3000;
const NAMES = ['Budget', 'Tracker', 'Chart'];

/** The library: every third canvas a "Tracker", every hundredth in Finance, code naming its number. */
const LIBRARY = Array.from({ length: COUNT }, (_, i) => ({
  name: `${NAMES[i % NAMES.length]} ${i}.jsx`,
  code: `const useTotal = (n) => n * 2;\nexport default function App() {\n  const total = useTotal(${i});\n  return <div>Item ${i}${i === 1234 ? ' ÉCLAIR' : ''}</div>;\n}\n`,
  category: i % 100 === 0 ? 'Finance' : null,
}));

/** What a query must find: the canvases whose name, code or category name holds it, lower-cased. */
const expectedNames = (query: string) =>
  LIBRARY.filter((c) => [c.name, c.code, c.category ?? ''].some((text) => text.toLowerCase().includes(query))).map((c) => c.name);

function writeLibrary(home: string) {
  const dir = path.join(home, 'Documents', 'ZOQ Apps Projects');
  mkdirSync(dir, { recursive: true });
  const at = Date.parse('2026-01-01T00:00:00Z');
  LIBRARY.forEach(({ name, code, category }, i) => {
    const time = new Date(at + i * 1000).toISOString();
    const file = {
      schema: 'quillo-desk/canvas@1',
      id: String(at + i * 1000),
      name,
      code,
      packaging: { appName: name, windowTitle: name, bundleId: `com.example.c${i}`, iconPath: null },
      category: category ? { name: category, tint: 'sage' } : null,
      categoryId: category ? 'cat-finance' : null,
      source: 'paste',
      createdAt: time,
      updatedAt: time,
      sharedAt: time,
    };
    writeFileSync(path.join(dir, `${name.replace(/\.jsx$/, '')}.zoqapp`), JSON.stringify(file, null, 2));
  });
}

const counter = (browser: WebdriverIO.Browser) =>
  inPage<string>(browser, `() => { const f = document.querySelector('input[type=search]'); return f.parentElement.querySelector('span[aria-label]').textContent; }`);
/** The names of the cards a user sees scrolling the list from top to bottom (only the rows in view are in the page). */
const shownNames = (browser: WebdriverIO.Browser) =>
  inPage<string[]>(
    browser,
    `async () => {
      const list = document.querySelector('[role=listbox]');
      const frames = async (n) => { for (let i = 0; i < n; i++) await new Promise((r) => requestAnimationFrame(() => setTimeout(r))); };
      const names = new Set();
      for (let top = 0; ; top += list.clientHeight) {
        list.scrollTop = top;
        await frames(2);
        for (const b of document.querySelectorAll('[data-card-id] button[title]')) names.add(b.title);
        if (list.scrollTop + list.clientHeight >= list.scrollHeight) break;
      }
      list.scrollTop = 0;
      await frames(2);
      return [...names];
    }`,
  );

async function untilCounter(browser: WebdriverIO.Browser, text: string) {
  let last = '';
  await browser
    .waitUntil(async () => (last = await counter(browser)) === text, { timeout: 60_000 })
    .catch(async () => {
      const value = await inPage<string>(browser, `() => document.querySelector('input[type=search]').value`);
      throw new Error(`the counter reads ${last}, not ${text} (field ${JSON.stringify(value)})`);
    });
}

/** Waits for the counter of the query's matches, and for a short list checks the cards shown. */
async function untilFound(browser: WebdriverIO.Browser, query: string) {
  const expected = expectedNames(query);
  await untilCounter(browser, `${expected.length}/${COUNT}`);
  if (expected.length < 100) expect((await shownNames(browser)).sort()).toEqual(expected.sort());
}

describe('search over a large library', () => {
  it('narrows as the user types, by name, code and category, and clears with Esc', async () => {
    sandbox = makeSandbox();
    writeLibrary(sandbox.home);
    program = await startProgram({ sandbox });
    const { browser } = program;
    await untilCounter(browser, String(COUNT));

    const field = await browser.$('input[type=search]');
    await field.click();
    // Typed key by key: each keystroke narrows the last result.
    await browser.keys([...'TRACKER 12']);
    await untilFound(browser, 'tracker 12');
    await (await browser.$('button=All apps')).click();
    if (process.env.QUILLO_SCREENSHOT_DIR) await browser.saveScreenshot(path.join(process.env.QUILLO_SCREENSHOT_DIR, 'library-search.png'));

    // Backspace widens again (the caret back at the end of the field).
    await inPage(browser, `() => { const f = document.querySelector('input[type=search]'); f.focus(); f.setSelectionRange(f.value.length, f.value.length); }`);
    // One action per press: the driver takes a run of equal keys as one.
    for (let i = 0; i < 3; i++) await browser.keys('Backspace');
    await untilFound(browser, 'tracker');

    await browser.keys(['Escape']);
    await untilCounter(browser, String(COUNT));
    // Code only, with a character that lower-cases outside ASCII.
    await browser.keys([...'Éclair']);
    await untilFound(browser, 'éclair');
    await browser.keys(['Escape', ...'usetotal(29']);
    await untilFound(browser, 'usetotal(29');

    // A category's name lists its canvases.
    await browser.keys(['Escape', ...'financ']);
    await untilFound(browser, 'financ');
    await browser.keys([...'zq']);
    await untilCounter(browser, `0/${COUNT}`);
    const list = await browser.$('[role=listbox]');
    expect(await list.getText()).toContain('No matches for financzq. Press Esc to clear.');
    await browser.keys(['Escape']);
    await untilCounter(browser, String(COUNT));
    expect(await field.getValue()).toBe('');
  });
});
