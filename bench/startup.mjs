// Cold start to first paint of the workbench and of a packaged app (the runtime beside a
// manifest with a component canvas), side by side with a hello page on the same shell.
// Each run starts the program under WebKitWebDriver in a fresh home; the start is the
// process's own start time (/proc), the end the page's first contentful paint (Paint Timing,
// else the first animation frame after load); for the app also its canvas painted (a frame with
// it). Run under X: xvfb-run -a node bench/startup.mjs [--runs N] [--build <build dir>]
//
// --canvases N puts N canvas files (about 7 KB of code each) in the projects folder of every
// fresh home, and the workbench's figures are then the library list painted (its first card on
// screen) and its first canvas shown; with --stored a first start fills browser storage too (the
// canvases then have 3 KB of code, so that the list fits), and the second start takes the list
// from there and finds the canvas compiled by the first; the packaged app is then measured at
// its second start too, which finds its canvas compiled by the first.
//
// --baseline DIR starts the programs of a second build tree (another commit's build/) in the
// same rounds, interleaved with this one, and prints its ratios beside: on a shared machine
// only figures taken side by side compare.
//
// Every program shares the benches' GL shader cache (lib/shaderCache.mjs; a fresh home would
// otherwise compile the software GL's shaders on every start), filled by an unmeasured first
// round; --cold-shaders measures a machine's very first start instead.
import { spawn } from 'node:child_process';
import { copyFileSync, mkdtempSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { remote } from 'webdriverio';
import { arg, useBuildDir } from './lib/cli.mjs';
import { readStat } from './lib/procStat.mjs';
import { shaderCondition, shaderEnv, shadersCached } from './lib/shaderCache.mjs';

const buildDir = useBuildDir();
const runs = Number(arg('--runs')) || 9;
const only = process.env.BENCH_ONLY;
const canvases = Number(arg('--canvases', 0));
const stored = process.argv.includes('--stored');
const baseline = arg('--baseline', null);
// The workbench's key for its library list in browser storage.
const CANVAS_LIST_KEY = 'tovik_canvases_v2';
// The packaged app's canvas heading, whose paint is the app's second figure.
const APP_CANVAS_ID = 'bench-canvas';
// What a first start leaves for the second, asked in the page (an async script) once it has
// settled: the workbench's list in browser storage, without which the bench would measure a
// start from the folder; the packaged app's compiled canvas, which a build older than that cache
// does not leave (its second start then compiles again, and that is what is measured).
const LEFT_FOR_SECOND_START = {
  workbench: { required: true, script: `arguments[0]((localStorage.getItem('${CANVAS_LIST_KEY}') ?? '').length > 0)` },
  app: {
    required: false,
    script: `const done = arguments[0]; caches.open('quillo-compiled-canvas').then((c) => c.match('https://compiled-canvas.invalid/')).then((r) => done(!!r), () => done(false));`,
  },
};
const leftNothing = new Set();
const baselineDir = baseline !== null ? path.resolve(baseline) : null;

// Browser storage holds 5 MB an origin: with --stored the canvases are smaller, so that the
// list of 1,000 fits and the second start can take it from there.
const codeBytes = (stored ? 3 : 7) * 1024;

function writeProjects(home, count) {
  const dir = path.join(home, 'Documents', 'ZOQ Apps Projects');
  mkdirSync(dir, { recursive: true });
  const at = Date.parse('2026-01-01T00:00:00Z');
  for (let i = 0; i < count; i++) {
    let code = `import React, { useState } from 'react';\nexport default function App${i}() {\n`;
    for (let n = 0; code.length < codeBytes; n++) code += `  const [v${n}, setV${n}] = useState(() => ({ label: 'Item ${i}-${n}', total: ${(i * 31 + n) % 997} }));\n`;
    code += '  return <div>{v0.label}</div>;\n}\n';
    const name = `Canvas ${i}.jsx`;
    const time = new Date(at + i * 1000).toISOString();
    const file = { schema: 'quillo-desk/canvas@1', id: String(at + i * 1000), name, code, packaging: { appName: `Canvas ${i}`, windowTitle: `Canvas ${i}`, bundleId: `com.example.canvas${i}`, iconPath: null }, category: null, categoryId: null, source: 'paste', createdAt: time, updatedAt: time, sharedAt: time };
    writeFileSync(path.join(dir, `Canvas ${i}.zoqapp`), JSON.stringify(file, null, 2));
  }
}

// In the page, one script: the first contentful paint (a page that renders after its load
// event, as the workbench's module does, paints blank frames before it) and, when asked for, the
// time an element matching \`content\` (the list's first card, the app's canvas) shows and a
// frame has been painted with it; with \`canvas\`, also the first canvas's frame page reporting
// it rendered and a frame painted after (the workbench shows its library's first canvas). One
// script, so content painted with the first paint is not measured late by a second call of the
// driver.
const PAINTED = `const [content, canvas, done] = arguments;
  const times = { paint: null, content: content ? null : 0, canvas: canvas ? null : 0 };
  const finish = () => times.paint !== null && times.content !== null && times.canvas !== null && done(times);
  const at = (key) => (t) => { times[key] = t; finish(); };
  const afterFrame = (key) => requestAnimationFrame(() => setTimeout(() => at(key)(performance.timeOrigin + performance.now())));
  if (typeof PerformanceObserver === 'function' && (PerformanceObserver.supportedEntryTypes ?? []).includes('paint')) {
    new PerformanceObserver((list, o) => {
      const e = list.getEntries().find((x) => x.name === 'first-contentful-paint');
      if (e) { o.disconnect(); at('paint')(performance.timeOrigin + e.startTime); }
    }).observe({ type: 'paint', buffered: true });
  } else {
    const ready = () => requestAnimationFrame((ts) => at('paint')(performance.timeOrigin + ts));
    document.readyState === 'complete' ? ready() : addEventListener('load', ready);
  }
  if (content) {
    if (document.querySelector(content)) afterFrame('content');
    else new MutationObserver((_, o) => { if (document.querySelector(content)) { o.disconnect(); afterFrame('content'); } }).observe(document, { childList: true, subtree: true });
  }
  if (canvas) {
    const rendered = (e) => {
      if (!e.data || e.data.type !== 'rendered') return;
      removeEventListener('message', rendered);
      afterFrame('canvas');
    };
    addEventListener('message', rendered);
  }`;

// A packaged app: the runtime copied beside its manifest, as an installer leaves it.
function packagedApp(dir) {
  const appDir = mkdtempSync(path.join(os.tmpdir(), 'quillo-bench-app-'));
  const appBinary = path.join(appDir, 'Bench App');
  copyFileSync(path.join(dir, 'runtime', 'quillo_runtime'), appBinary);
  writeFileSync(path.join(appDir, 'manifest.json'), JSON.stringify({
    appName: 'Bench App',
    bundleId: 'bench.startup.app',
    canvasCode: `export default function App() { return <main className="p-6"><h1 id="${APP_CANVAS_ID}" className="text-2xl font-bold">Hello</h1></main>; }`,
  }));
  process.on('exit', () => rmSync(appDir, { recursive: true, force: true }));
  return appBinary;
}

/** The programs of one build tree, by name; `suffix` tells a baseline's apart. */
const programsOf = (dir, suffix = '') => ({
  [`workbench${suffix}`]: path.join(dir, 'workbench', 'quillo'),
  [`app${suffix}`]: packagedApp(dir),
  [`hello${suffix}`]: path.join(dir, 'bench', 'bench_hello_shell'),
});
const programs = { ...programsOf(buildDir), ...(baselineDir ? programsOf(baselineDir, '@baseline') : {}) };

const ticks = 100; // USER_HZ on Linux
const bootTime = Number(/btime (\d+)/.exec(readFileSync('/proc/stat', 'utf8'))[1]) * 1000;

function processStartMs(pid) {
  const { fields } = readStat(`/proc/${pid}/stat`);
  return bootTime + (Number(fields[19]) * 1000) / ticks;
}

// The program WebKitWebDriver started: its child with the program's name.
function childPid(parentPid, name) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const { comm, fields } = readStat(`/proc/${entry}/stat`);
      if (Number(fields[1]) === parentPid && comm === name.slice(0, 15)) return Number(entry);
    } catch {
      // The process ended meanwhile.
    }
  }
  return null;
}

async function freePort() {
  return new Promise((resolve) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

/** What a program's second figure waits for: the list's first card, the app's canvas; none for hello. */
const contentOf = (name) => ({ workbench: canvases > 0 ? '[data-card-id]' : null, app: `#${APP_CANVAS_ID}` })[kind(name)] ?? null;

async function once(name, binary) {
  const root = mkdtempSync(path.join(os.tmpdir(), 'quillo-bench-'));
  const dirs = { HOME: path.join(root, 'home'), XDG_RUNTIME_DIR: path.join(root, 'run') };
  for (const d of Object.values(dirs)) mkdirSync(d, { recursive: true, mode: 0o700 });
  const withLibrary = kind(name) === 'workbench' && canvases > 0;
  if (withLibrary) writeProjects(dirs.HOME, canvases);
  const leaves = stored && (withLibrary || kind(name) === 'app') ? LEFT_FOR_SECOND_START[kind(name)] : null;
  try {
    // A workbench with a library shows its first canvas at start.
    const waitFor = { content: contentOf(name), canvas: withLibrary };
    if (leaves && !(await start(binary, dirs, waitFor, leaves)).left) leftNothing.add(name);
    return await start(binary, dirs, waitFor, null);
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
}

/**
 * One start in the given home; the times to first paint, to `content` painted and, with
 * `canvas`, to the first canvas shown. `leaves`: what the start leaves for the next one
 * (LEFT_FOR_SECOND_START).
 */
async function start(binary, dirs, { content, canvas }, leaves) {
  // Without an accessibility bus or a settings daemon to find, GTK's start-up waits (about 2 s)
  // would hide the page's own cost on both sides.
  const env = { ...dirs, NO_AT_BRIDGE: '1', GSETTINGS_BACKEND: 'memory', ...shaderEnv };
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env: { ...process.env, ...env, QUILLO_AUTOMATION: '1' }, stdio: 'ignore' });
  try {
    const browser = await remote({
      hostname: '127.0.0.1', port, logLevel: 'error', connectionRetryCount: 20,
      capabilities: { 'webkitgtk:browserOptions': { binary, args: [] } },
    });
    const pid = childPid(driver.pid, path.basename(binary));
    const times = await browser.executeAsync(PAINTED, content, canvas);
    const contentAt = content ? times.content : times.paint;
    const started = pid ? processStartMs(pid) : NaN;
    let left = null;
    if (leaves) {
      // Let the first start's writes and storage settle before it ends.
      await browser.executeAsync(`const done = arguments[0]; setTimeout(done, 3000);`);
      left = await browser.executeAsync(leaves.script);
      if (!left && leaves.required) throw new Error(`the first start of ${binary} left nothing for the second`);
    }
    await browser.deleteSession().catch(() => {});
    return { paint: times.paint - started, content: contentAt - started, canvas: times.canvas - started, left };
  } finally {
    driver.kill('SIGTERM');
    await new Promise((r) => (driver.exitCode !== null ? r(null) : driver.once('exit', r)));
  }
}

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const median = s[Math.floor(s.length / 2)];
  return { median, min: s[0], max: s[s.length - 1] };
};

const kind = (name) => name.split('@')[0];
if (only) for (const k of Object.keys(programs)) if (!only.split(',').includes(kind(k))) delete programs[k];
if (shadersCached) for (const [name, binary] of Object.entries(programs)) await once(name, binary);
const results = {};
for (let i = 0; i < runs; i++) {
  for (const [name, binary] of Object.entries(programs)) (results[name] ??= []).push(await once(name, binary));
}
console.log(shaderCondition());
for (const name of leftNothing) console.log(`(${name}: a first start left nothing for the second)`);
for (const [name, xs] of Object.entries(results)) {
  for (const key of contentOf(name) ? ['paint', 'content'] : ['paint']) {
    const { median, min, max } = stats(xs.map((x) => x[key]));
    const painted = kind(name) === 'app' ? `canvas painted${stored ? ' (second start)' : ''}` : `list painted (${canvases} canvases${stored ? ', stored' : ', files only'})`;
    const what = key === 'paint' ? 'first paint' : painted;
    console.log(`${name.padEnd(10)} ${what} ${median.toFixed(0)} ms median (${min.toFixed(0)}-${max.toFixed(0)} ms over ${xs.length} runs)`);
  }
  if (kind(name) === 'workbench' && canvases > 0) {
    const { median, min, max } = stats(xs.map((x) => x.canvas));
    console.log(`${name.padEnd(10)} first canvas shown ${median.toFixed(0)} ms median (${min.toFixed(0)}-${max.toFixed(0)} ms over ${xs.length} runs)`);
  }
}
for (const suffix of baselineDir ? ['', '@baseline'] : ['']) {
  const of = (name) => results[`${name}${suffix}`];
  const side = suffix ? ' (baseline)' : '';
  if (of('workbench') && of('hello')) {
    const hello = stats(of('hello').map((x) => x.paint)).median;
    console.log(`ratio workbench / hello, first paint${side}: ${(stats(of('workbench').map((x) => x.paint)).median / hello).toFixed(2)} (goal <= 1.2)`);
    if (canvases > 0) {
      console.log(`ratio workbench list painted / hello first paint${side}: ${(stats(of('workbench').map((x) => x.content)).median / hello).toFixed(2)} (goal <= 1.2)`);
      console.log(`ratio workbench first canvas shown / hello first paint${side}: ${(stats(of('workbench').map((x) => x.canvas)).median / hello).toFixed(2)}`);
    }
  }
  if (of('app') && of('hello')) {
    const ratio = stats(of('app').map((x) => x.paint)).median / stats(of('hello').map((x) => x.paint)).median;
    console.log(`ratio app / hello, first paint${side}: ${ratio.toFixed(2)} (goal <= 1.2)`);
    const canvas = stats(of('app').map((x) => x.content)).median / stats(of('hello').map((x) => x.paint)).median;
    console.log(`ratio app canvas painted / hello first paint${side}: ${canvas.toFixed(2)}`);
  }
}
