// The in-browser Tailwind build (canvas-runtime/tailwindcss.js) in headless Chromium: classes in
// the page, classes that appear later (the sheet in Tailwind's order over passes), variants and
// arbitrary values, a page's own stylesheet, and a configuration given before or after the
// script runs.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { launchChromium, type TestBrowser } from '@quillo/common/testing/chromium';
import { startStaticServer, type StaticServer } from '@quillo/common/testing/staticServer';

const here = path.dirname(fileURLToPath(import.meta.url));

const page = (head: string, body: string) =>
  `<!doctype html><html><head>${head}<script src="/canvas-runtime/tailwindcss.js"></script></head><body>${body}</body></html>`;

const CONFIG = `<script>window.tailwind = { config: { corePlugins: { preflight: false },
  theme: { extend: { colors: { brand: 'rgb(1, 2, 3)' } } } } };</script>`;

// Utilities of one property (padding, then its sides), variants, arbitrary values, keyframes: a
// later pass's rules go in among the earlier ones. Tailwind places arbitrary variants and
// properties by their names among all of them.
const PLAIN_PASSES = ['px-2 text-sm md:flex hover:bg-blue-500', 'p-4 flex sm:p-6 md:px-3 translate-x-2 ring-2 shadow-md', 'w-[37px] data-[z=1]:p-1 p-2 animate-spin container'];
const ARBITRARY_PASSES = [...PLAIN_PASSES, '[&_b]:[&_z]:m-1 [mask-type:luminance]', '[&_y]:m-2 bg-red-500/50', '[&_m]:m-3 max-[600px]:hidden [color:red]'];

// A page's own Tailwind stylesheet, with or without the directives that place the generated rules.
const OWN_LAYER = '@layer components { .btn { @apply px-3 text-brand; } }';
const ownSheet = (css: string) => `<style type="text/tailwindcss">${css}</style>${CONFIG}`;

// Tailwind's variable defaults on the elements of the utilities that use them, not on every one.
const SCOPED_DEFAULTS = `<script>window.tailwind = { config: { corePlugins: { preflight: false }, experimental: { optimizeUniversalDefaults: true } } };</script>`;

let dist: string;
let server: StaticServer;
let browser: TestBrowser;

beforeAll(async () => {
  dist = await fs.mkdtemp(path.join(os.tmpdir(), 'quillo-tailwind-'));
  execFileSync(process.execPath, [path.join(here, 'build-vendor.mjs'), '--outDir', dist], { stdio: 'pipe' });
  server = await startStaticServer({
    root: dist,
    routes: {
      '/configured.html': { body: page(CONFIG, '<div id="a" class="bg-brand p-4 w-[37px]">a</div><h1 id="h">plain</h1>') },
      '/late.html': { body: page('', '<div id="a" class="bg-brand">a</div>') },
      '/foreign.html': { body: page('', '<svg id="s" class="lucide lucide-star"></svg><div class="recharts-wrapper">c</div>') },
      '/default.html': { body: page('', '<h1 id="h">heading</h1><button id="b" class="mt-2">b</button>') },
      '/plain-passes.html': { body: page('', `<div class="${PLAIN_PASSES.join(' ')}">all</div>`) },
      '/arbitrary-passes.html': { body: page('', `<div class="${ARBITRARY_PASSES.join(' ')}">all</div>`) },
      '/plain.html': { body: page('', '<p>plain</p>') },
      '/scoped-defaults.html': { body: page(SCOPED_DEFAULTS, '<p class="p-4">plain</p>') },
      '/own-layer.html': { body: page(ownSheet(OWN_LAYER), '<button id="b" class="btn">b</button>') },
      '/own-directives.html': { body: page(ownSheet(`@tailwind base; @tailwind components; @tailwind utilities; ${OWN_LAYER}`), '<button id="b" class="btn">b</button>') },
    },
  });
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (dist) await fs.rm(dist, { recursive: true, force: true });
});

async function open(pathname: string): Promise<Page> {
  const p = await browser.newPage();
  const errors: string[] = [];
  p.on('console', (m) => {
    // The favicon's 404 is not ours.
    if ((m.type() === 'error' || m.type() === 'warning') && !m.text().startsWith('Failed to load resource')) errors.push(m.text());
  });
  p.on('pageerror', (e) => errors.push(e.message));
  await p.goto(server.url(pathname));
  (p as Page & { errors: string[] }).errors = errors;
  return p;
}

/** The generated sheet's rules, in order. */
const sheetRules = (p: Page) =>
  p.evaluate(() => Array.from(document.querySelector<HTMLStyleElement>('style[data-tailwind-in-browser]')?.sheet?.cssRules ?? [], (rule) => rule.cssText));

/** Adds an element with `classes` (and `id`) and resolves once the sheet has taken the pass they cause. */
const addClasses = (p: Page, classes: string, id = '') =>
  p.evaluate(
    ([value, elementId]) =>
      new Promise<void>((resolve) => {
        const el = document.createElement('div');
        el.className = value;
        if (elementId) el.id = elementId;
        document.body.appendChild(el);
        // Generation runs in microtasks of the mutation: done by the next task.
        setTimeout(resolve, 0);
      }),
    [classes, id],
  );

const style = (p: Page, selector: string, property: string) =>
  p.locator(selector).evaluate((el, prop) => getComputedStyle(el).getPropertyValue(prop), property);

describe('in-browser Tailwind', () => {
  it('styles the page with the configuration set before it, preflight off', async () => {
    const p = await open('/configured.html');
    await expect.poll(() => style(p, '#a', 'background-color')).toBe('rgb(1, 2, 3)');
    expect(await style(p, '#a', 'padding-top')).toBe('16px');
    expect(await style(p, '#a', 'width')).toBe('37px');
    // Without the reset a heading keeps the browser's bold.
    expect(await style(p, '#h', 'font-weight')).toBe('700');
    expect((p as Page & { errors: string[] }).errors).toEqual([]);
    await p.close();
  });

  it('generates classes of elements and class attributes that appear later, variants included', async () => {
    const p = await open('/configured.html');
    await expect.poll(() => style(p, '#a', 'background-color')).toBe('rgb(1, 2, 3)');
    await p.evaluate(() => {
      const el = document.createElement('div');
      el.id = 'late';
      el.className = 'text-blue-600 hover:text-red-500 md:flex';
      document.body.appendChild(el);
      document.getElementById('a')!.className = 'bg-red-500';
    });
    await expect.poll(() => style(p, '#late', 'color')).toBe('rgb(37, 99, 235)');
    await expect.poll(() => style(p, '#a', 'background-color')).toBe('rgb(239, 68, 68)');
    const css = (await sheetRules(p)).join('\n');
    expect(css).toContain('.hover\\:text-red-500:hover');
    expect(css).toContain('@media (min-width: 768px)');
    await p.close();
  });

  it.each([
    ['plain classes', '/plain-passes.html', PLAIN_PASSES],
    ['arbitrary variants and properties', '/arbitrary-passes.html', ARBITRARY_PASSES],
  ])('%s that arrive one pass after another give the sheet that all of them at once give', async (_, allAtOnce, passes) => {
    const once = await open(allAtOnce);
    await once.waitForFunction(() => Boolean(document.querySelector<HTMLStyleElement>('style[data-tailwind-in-browser]')?.sheet?.cssRules.length));
    const expected = await sheetRules(once);
    await once.close();

    const stepwise = await open('/plain.html');
    for (const classes of passes) await addClasses(stepwise, classes);
    expect(await sheetRules(stepwise)).toEqual(expected);
    // The later p-4 comes before px-2, as in any Tailwind sheet: the side's padding wins.
    await addClasses(stepwise, 'p-4 px-2', 'both');
    expect(await style(stepwise, '#both', 'padding-left')).toBe('8px');
    expect(await style(stepwise, '#both', 'padding-top')).toBe('16px');
    await stepwise.close();
  });

  it('scoped variable defaults reach the utilities of every pass, and no rule styles every element', async () => {
    const p = await open('/scoped-defaults.html');
    await expect.poll(() => style(p, 'p', 'padding-top')).toBe('16px');
    // Later passes: Tailwind makes the defaults' blocks only in the first.
    for (const [id, classes] of [['moved', 'translate-x-2'], ['turned', 'rotate-90 shadow-md'], ['ringed', 'ring-2']]) await addClasses(p, classes, id);
    expect(await style(p, '#moved', 'transform')).toBe('matrix(1, 0, 0, 1, 8, 0)');
    expect(await style(p, '#turned', 'transform')).toBe('matrix(0, 1, -1, 0, 0, 0)');
    expect(await style(p, '#turned', 'box-shadow')).toContain('rgba(0, 0, 0, 0.1) 0px 4px 6px -1px');
    expect(await style(p, '#ringed', 'box-shadow')).toContain('rgba(59, 130, 246, 0.5) 0px 0px 0px 2px');
    const selectors = (await sheetRules(p)).map((text) => text.slice(0, text.indexOf('{')).trim());
    expect(selectors.filter((selector) => /(^|,\s*)(\*|::before|::backdrop)/.test(selector))).toEqual([]);
    expect((p as Page & { errors: string[] }).errors).toEqual([]);
    await p.close();
  });

  it.each([
    ['without directives', '/own-layer.html'],
    ['with its own directives', '/own-directives.html'],
  ])("a page's own Tailwind stylesheet %s is applied, with classes that appear later", async (_, pathname) => {
    const p = await open(pathname);
    await expect.poll(() => style(p, '#b', 'padding-left')).toBe('12px');
    expect(await style(p, '#b', 'color')).toBe('rgb(1, 2, 3)');
    await p.evaluate(() => document.getElementById('b')!.classList.add('mt-3'));
    await expect.poll(() => style(p, '#b', 'margin-top')).toBe('12px');
    expect(await style(p, '#b', 'padding-left')).toBe('12px');
    await p.close();
  });

  it('a configuration assigned after the script ran takes effect', async () => {
    const p = await open('/late.html');
    await p.evaluate(() => {
      (window as unknown as { tailwind: { config: unknown } }).tailwind.config = {
        theme: { extend: { colors: { brand: 'rgb(4, 5, 6)' } } },
      };
    });
    await expect.poll(() => style(p, '#a', 'background-color')).toBe('rgb(4, 5, 6)');
    await p.close();
  });

  it('markup with no Tailwind classes at all stays quiet', async () => {
    const p = await open('/foreign.html');
    // Its classes went through a generation pass: the style sheet is in the document.
    await p.waitForFunction(() => Boolean(document.querySelector<HTMLStyleElement>('style[data-tailwind-in-browser]')?.sheet?.cssRules.length));
    expect((p as Page & { errors: string[] }).errors).toEqual([]);
    await p.close();
  });

  it('without a configuration the default theme and the reset apply', async () => {
    const p = await open('/default.html');
    await expect.poll(() => style(p, '#b', 'margin-top')).toBe('8px');
    expect(await style(p, '#h', 'font-weight')).toBe('400');
    await p.close();
  });
});
