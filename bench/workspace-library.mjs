// Benchmark: the workbench page with 10,000 canvases in the library, in headless Chromium with
// the built page (outside the desktop shell, so only browser storage holds the library).
//
//   node bench/workspace-library.mjs [--canvases 10000] [--runs 20] [--dist <built workbench folder>]
//   node bench/workspace-library.mjs --folder [--canvases 10000] [--kb 7] ...
//
// With --folder the library (canvases of about --kb KB of code each) comes from the project
// folder of a stand-in desktop shell in the page, as a library too large for browser storage
// does, and the first keystroke after each start is measured as well.
//
// open: navigation start to the first card in the list, and to the first frame after it;
//   then `interactive`: a click on the 5,000th card, scrolled to, until it is the active card.
// keystroke: one character typed into the search field (keydown) to the next painted frame
//   after the list has been filtered, for a query matching every canvas, a few, and none.
import { build } from 'esbuild';
import { execFile } from 'node:child_process';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { promisify } from 'node:util';

const repo = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const COUNT = Number(arg('--canvases', '10000'));
const RUNS = Number(arg('--runs', '20'));
const FOLDER = process.argv.includes('--folder');
const KB = Number(arg('--kb', '7'));
let dist = arg('--dist', undefined);

const outDir = path.join(repo, 'node_modules/.cache/quillo-bench');
await fs.mkdir(outDir, { recursive: true });
const helpers = path.join(outDir, 'workspaceHelpers.mjs');
await fs.writeFile(
  path.join(outDir, 'workspaceHelpers.ts'),
  `export { launchChromium } from '${repo}/web/common/src/testing/chromium';
export { startTwoOriginServer } from '${repo}/web/common/src/testing/staticServer';\n`,
);
await build({
  entryPoints: [path.join(outDir, 'workspaceHelpers.ts')],
  outfile: helpers,
  bundle: true,
  platform: 'node',
  format: 'esm',
  external: ['playwright-core'],
  logLevel: 'warning',
});
const { launchChromium, startTwoOriginServer } = await import(pathToFileURL(helpers).href);

let ownDist = false;
if (!dist) {
  dist = await fs.mkdtemp(path.join(os.tmpdir(), 'quillo-bench-dist-'));
  ownDist = true;
  await promisify(execFile)(process.execPath, [path.join(repo, 'workbench/web/scripts/build.mjs'), '--outDir', dist], { cwd: path.join(repo, 'workbench/web') });
}

// Small canvases (about 300 bytes of code): browser storage holds about 5 MB, so a library this
// large lives in the project folder in real use. A sixth of them in each default category.
function library(count) {
  const categories = ['cat-finance', 'cat-marketing', 'cat-dashboards', 'cat-calculators', 'cat-productivity', null];
  const body = Array.from({ length: 4 }, (_, i) => `  const v${i} = useMemo(() => compute(${i}), []);`).join('\n');
  const at = new Date('2026-01-01T00:00:00Z').getTime();
  return Array.from({ length: count }, (_, i) => ({
    id: String(at + i),
    name: `${['Budget', 'Tracker', 'Chart', 'Quiz', 'Timer'][i % 5]} ${i}.jsx`,
    code: `import React, { useMemo } from 'react';\nexport default function App${i}() {\n${body}\n  return <div>${i}</div>;\n}\n`,
    createdAt: new Date(at + i).toISOString(),
    updatedAt: new Date(at + i).toISOString(),
    source: 'paste',
    categoryId: categories[i % categories.length],
  }));
}

const stats = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const q = (p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
  return `median ${q(0.5).toFixed(1)} ms, p90 ${q(0.9).toFixed(1)} ms, max ${sorted[sorted.length - 1].toFixed(1)} ms`;
};

/** A component of about `kb` KB: distinct identifiers and strings, as generated code has. */
function bigCode(i, kb) {
  const lines = [`import React, { useMemo, useState } from 'react';`, `export default function App${i}() {`];
  let length = 0;
  for (let n = 0; length < kb * 1024; n++) {
    const line = `  const [value${n}, setValue${n}] = useState(() => ({ label: 'Item ${i}-${n}', total: ${(i * 31 + n) % 997}, tags: ['t${n % 13}', 'g${i % 17}'] }));`;
    lines.push(line);
    length += line.length + 1;
  }
  lines.push(`  return <div className="p-4">{value0.label}</div>;`, '}');
  return lines.join('\n');
}

/** The project files of the library: `name -> text`. */
function folderFiles(records, kb) {
  return records.map((record, i) => ({
    name: `${record.name.replace(/\.jsx$/, '')}.zoqapp`,
    text: JSON.stringify({ schema: 'quillo-desk/canvas@1', ...record, code: bigCode(i, kb), category: null, sharedAt: record.updatedAt }),
  }));
}

// A stand-in desktop shell: documents folder, the projects folder with the library's files, and
// writes accepted and dropped (the bench measures reading and searching, not the write pass).
function installStandInShell(files) {
  const projects = '/home/bench/Documents/ZOQ Apps Projects';
  const answers = {
    'path.documentDir': () => '/home/bench/Documents',
    'path.join': (a) => a.paths.join('/'),
    'fs.exists': () => true,
    'fs.mkdir': () => null,
    'fs.readDir': () => [],
    'fs.readTextFiles': (a) => (a.path === projects ? files.map((f) => ({ name: f.name, text: f.text, error: null })) : []),
    'fs.writeTextFile': () => null,
    'fs.rename': () => null,
    'fs.remove': () => null,
  };
  window.__QUILLO__ = {
    invoke: async (command, args = {}) => {
      const answer = answers[command];
      if (!answer) throw `${command} is not allowed`;
      return answer(args);
    },
    listen: async () => () => {},
    convertFileSrc: (p) => p,
  };
}

const server = await startTwoOriginServer({ dist });
const browser = await launchChromium();
try {
  const page = await browser.newPage();
  await page.setViewportSize({ width: 1200, height: 800 });
  await page.goto(server.app.url('/index.html'));
  if (FOLDER) {
    await page.evaluate(() => localStorage.clear());
    // Made in the page itself: handing 70 MB to every navigation would measure the hand-over.
    await page.addInitScript({ content: `${library}\n${bigCode}\n${folderFiles}\n(${installStandInShell})(folderFiles(library(${COUNT}), ${KB}));` });
    const bytes = folderFiles(library(COUNT), KB).reduce((sum, f) => sum + f.text.length, 0);
    console.log(`library: ${COUNT} canvases, ${(bytes / 1e6).toFixed(1)} MB in the project folder`);
  } else {
    const seed = JSON.stringify(library(COUNT));
    await page.evaluate((text) => {
      localStorage.clear();
      localStorage.setItem('tovik_canvases_v2', text);
    }, seed);
    console.log(`library: ${COUNT} canvases, ${(seed.length / 1e6).toFixed(1)} MB in browser storage`);
  }

  await page.addInitScript(() => {
    const w = window;
    w.__firstCard = null;
    w.__firstFrame = null;
    const observer = new MutationObserver(() => {
      if (w.__firstCard === null && document.querySelector('[data-card-id]')) {
        w.__firstCard = performance.now();
        observer.disconnect();
        requestAnimationFrame(() => setTimeout(() => (w.__firstFrame = performance.now())));
      }
    });
    observer.observe(document, { childList: true, subtree: true });
  });

  const keystroke = async (key) =>
    page.evaluate(
      (k) =>
        new Promise((resolve) => {
          const field = document.querySelector('input[type=search]');
          field.focus();
          const start = performance.now();
          const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
          setter.call(field, k === 'Backspace' ? field.value.slice(0, -1) : field.value + k);
          field.dispatchEvent(new Event('input', { bubbles: true }));
          requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start)));
        }),
      key,
    );
  const opens = [];
  const frames = [];
  const interactive = [];
  const firstKeys = [];
  const idleFirstKeys = [];
  for (let run = 0; run < Math.max(3, Math.round(RUNS / 4)); run++) {
    await page.reload();
    await page.waitForFunction(() => window.__firstFrame !== null, null, { timeout: 60_000 });
    // From the folder the list appears with the merge; the library is whole when the counter says so.
    if (FOLDER) await page.waitForFunction((n) => document.body.textContent.includes(String(n)), COUNT, { timeout: 120_000 });
    const { card, frame } = await page.evaluate(() => ({ card: window.__firstCard, frame: window.__firstFrame }));
    opens.push(card);
    frames.push(frame);
    if (FOLDER) {
      // The first keystroke after the start, a second after the list was painted; and once
      // the page has gone idle (the canvas frame's warm-up shares the page's main thread).
      await page.waitForTimeout(1000);
      firstKeys.push(await keystroke('q'));
      await page.getByRole('searchbox', { name: 'Search projects' }).fill('');
      await page.reload();
      await page.waitForFunction((n) => document.body.textContent.includes(String(n)), COUNT, { timeout: 120_000 });
      await page.evaluate(
        () =>
          new Promise((resolve) => {
            let last = performance.now();
            let calm = 0;
            const tick = (now) => {
              calm = now - last < 20 ? calm + 1 : 0;
              last = now;
              if (calm >= 30) resolve();
              else requestAnimationFrame(tick);
            };
            requestAnimationFrame(tick);
          }),
      );
      idleFirstKeys.push(await keystroke('q'));
      await page.getByRole('searchbox', { name: 'Search projects' }).fill('');
    }
    // Scroll to a card half way down and click it.
    const took = await page.evaluate(async () => {
      const list = document.querySelector('[role=listbox]');
      list.scrollTop = list.scrollHeight / 2;
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r)));
      const start = performance.now();
      const card = [...document.querySelectorAll('[data-card-id]')][3];
      card.querySelector('button').click();
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r)));
      if (card.getAttribute('aria-selected') !== 'true') throw new Error('the clicked card did not become active');
      return performance.now() - start;
    });
    interactive.push(took);
  }
  const cards = await page.evaluate(() => document.querySelectorAll('[data-card-id]').length);
  console.log(`open to first card: ${stats(opens)}; to first frame after it: ${stats(frames)}`);
  console.log(`select a card half way down after scrolling: ${stats(interactive)} (${cards} cards mounted of ${COUNT})`);
  if (FOLDER) {
    console.log(`first search keystroke after a start (1 s after the list): ${stats(firstKeys)}`);
    console.log(`first search keystroke after a start, once the page is idle: ${stats(idleFirstKeys)}`);
  }

  const search = page.getByRole('searchbox', { name: 'Search projects' });
  for (const [label, query] of [
    ['matching every canvas ("a" in the code)', 'a'],
    ['matching a fifth ("budget")', 'budget'],
    ['matching one ("quiz 9998")', 'quiz 9998'],
    ['matching none ("zzzz")', 'zzzz'],
  ]) {
    const times = [];
    for (let run = 0; run < RUNS; run++) {
      await search.fill('');
      for (const ch of query.slice(0, -1)) await keystroke(ch);
      times.push(await keystroke(query.slice(-1)));
    }
    const shown = await page.evaluate(() => document.querySelectorAll('[data-card-id]').length);
    console.log(`search keystroke, ${label}: ${stats(times)} (${shown} cards mounted)`);
  }
} finally {
  await browser.close();
  await server.close();
  if (ownDist) await fs.rm(dist, { recursive: true, force: true });
}
