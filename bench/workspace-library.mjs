// Benchmark: the workbench with a large library, in the real program (WebKitGTK under
// WebKitWebDriver, as a user meets it): 10,000 canvases of about 7 KB of code each in the
// projects folder of a fresh home (too large for browser storage, so every start reads the folder).
//
//   xvfb-run -a dbus-run-session -- node bench/workspace-library.mjs [--canvases 10000] [--kb 7]
//       [--starts 3] [--runs 10] [--build <build dir>] [--baseline <build dir>] [--cold-shaders]
//
// In each of `--starts` rounds: a start, the list painted with the whole library (the counter
// shows it), then the first search keystroke 1 s later; a second start, the first keystroke once
// the page has gone idle, and then in that session: a click on a card half way down the list, and
// search keystrokes (`--runs` in all, spread over the rounds): every
// character of a query typed into the search field, each from the key to the next painted frame,
// for queries matching every canvas, a fifth, one and none, and a pasted query whose every
// character pair is in every canvas but which none holds (the search index cannot rule any out);
// and a search typed at a typist's pace (a key every 120 ms) right after a click on a card, while
// the canvas is shown and the next spare frame page may load. A third start of each round types
// searches at that pace from 1 s after the list for `--type-for` seconds (10), through the folder
// merge and the first canvas frame page's load that follow the list on a large library.
//
// A keystroke is dispatched in the page (the value set, then `input`, as typing does; Esc as a
// keydown) and split into its phases: script (the event and React's render and commit), style
// and layout (forced right after), the wait for the next animation frame, and the frame itself
// (paint and compositing) until a task queued from that frame runs. The wait for the frame is
// the display's pace, not the page's work: a frame with nothing changed, measured the same way,
// shows that floor; the page's own cost is the other three phases. For each keystroke the web
// process's main thread's CPU time and its time waiting for a CPU (the kernel's schedstat) are
// read around the call, so that on a loaded machine a keystroke slowed by other programs can
// be told from one slowed by the page. The main thread's page faults are counted too: WebKit
// paints some tiles on the CPU into zero-filled buffers allocated on that thread, and after a few
// hundred milliseconds without a frame the allocator has given that memory back to the system,
// so the first frame after a pause faults it in again (about 2,000 pages, some 10 ms here). The
// page is also left idle for a while, to show the tasks that come on their own and would hold up
// a keystroke whenever they meet one.
// With `--baseline`, the rounds alternate between the two builds' programs, each build's
// figures are printed, and the ratios of this build's medians to the baseline's.
// The programs share the benches' GL shader cache (lib/shaderCache.mjs), filled by one
// unmeasured start when it is empty; `--cold-shaders` compiles them cold.
import fs from 'node:fs';
import path from 'node:path';
import { arg, useBuildDir } from './lib/cli.mjs';
import { readStat } from './lib/procStat.mjs';
import { shaderCacheEmpty, shaderCondition, shaderEnv } from './lib/shaderCache.mjs';
import { importTs } from './lib/tsModule.mjs';

const COUNT = Number(arg('--canvases', '10000'));
const KB = Number(arg('--kb', '7'));
const STARTS = Number(arg('--starts', '3'));
const RUNS = Number(arg('--runs', '10'));
const BASELINE = arg('--baseline', null);
const TYPE_FOR_S = Number(arg('--type-for', '10'));
const GOAL_MS = 16;
useBuildDir();

const { inPage, makeSandbox, startProgram, workbenchBinary, workbenchPid } = await importTs('tests/e2e/lib/session.ts', ['webdriverio']);

const NAMES = ['Budget', 'Tracker', 'Chart', 'Quiz', 'Timer'];
const CATEGORIES = [
  { name: 'Finance', tint: 'sage' },
  { name: 'Marketing', tint: 'sand' },
  { name: 'Dashboards', tint: 'sky' },
  { name: 'Calculators', tint: 'lilac' },
  { name: 'Productivity', tint: 'rose' },
  null,
];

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

/** The project folder: one canvas file per canvas, a sixth of them in each default category. */
function writeProjects(home) {
  const dir = path.join(home, 'Documents', 'ZOQ Apps Projects');
  fs.mkdirSync(dir, { recursive: true });
  const at = Date.parse('2026-01-01T00:00:00Z');
  let bytes = 0;
  for (let i = 0; i < COUNT; i++) {
    const name = `${NAMES[i % NAMES.length]} ${i}.jsx`;
    const category = CATEGORIES[i % CATEGORIES.length];
    const time = new Date(at + i * 1000).toISOString();
    const file = {
      schema: 'quillo-desk/canvas@1',
      id: String(at + i * 1000),
      name,
      code: bigCode(i, KB),
      packaging: { appName: name.replace(/\.jsx$/, ''), windowTitle: name.replace(/\.jsx$/, ''), bundleId: `com.example.canvas${i}`, iconPath: null },
      category,
      categoryId: category ? `cat-${category.name.toLowerCase()}` : null,
      source: 'paste',
      createdAt: time,
      updatedAt: time,
      sharedAt: time,
    };
    const text = JSON.stringify(file, null, 2);
    bytes += text.length;
    fs.writeFileSync(path.join(dir, `${name.replace(/\.jsx$/, '')}.zoqapp`), text);
  }
  return bytes;
}

// In the page: resolves with the page time at which a frame showing the whole library was painted.
const LIBRARY_PAINTED = `(count) => new Promise((resolve) => {
  const done = () => requestAnimationFrame(() => setTimeout(() => resolve(performance.now())));
  const whole = () => document.querySelector('[data-card-id]') && document.querySelector('[aria-label="' + count + ' of ' + count + '"]');
  if (whole()) return done();
  const observer = new MutationObserver(() => {
    if (!whole()) return;
    observer.disconnect();
    done();
  });
  observer.observe(document, { childList: true, subtree: true, attributes: true });
})`;

// In the page: one keystroke into the search field, split into its phases.
const KEYSTROKE = `(key) => new Promise((resolve) => {
  const field = document.querySelector('input[type=search]');
  if (document.activeElement !== field) field.focus();
  const start = performance.now();
  if (key === 'Escape') {
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
  } else {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    setter.call(field, field.value + key);
    field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: key.length > 1 ? 'insertFromPaste' : 'insertText', data: key }));
  }
  // React flushes the update of a discrete event in a microtask: this one runs after it.
  queueMicrotask(() => {
    const script = performance.now();
    // Style and layout forced here, so that the frame's own share is paint and compositing.
    void document.body.offsetHeight;
    const layout = performance.now();
    requestAnimationFrame(() => {
      const frame = performance.now();
      setTimeout(() => {
        const painted = performance.now();
        resolve({ total: painted - start, script: script - start, layout: layout - script, wait: frame - layout, frame: painted - frame, value: field.value });
      });
    });
  });
})`;

// In the page: resolves once 30 frames in a row came at most 20 ms apart, or after 20 s (within
// the driver's 30 s for one call) on a machine too loaded for that.
const IDLE = `() => new Promise((resolve) => {
  const begin = performance.now();
  let last = begin;
  let calm = 0;
  const tick = (now) => {
    calm = now - last < 20 ? calm + 1 : 0;
    last = now;
    if (calm >= 30 || now - begin > 20000) resolve(null);
    else requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
})`;

// In the page: a frame with nothing changed, measured as a keystroke is (the page's own floor).
const IDLE_FRAME = `() => new Promise((resolve) => {
  const start = performance.now();
  requestAnimationFrame(() => {
    const frame = performance.now();
    setTimeout(() => resolve({ total: performance.now() - start, script: 0, layout: 0, wait: frame - start, frame: performance.now() - frame }));
  });
})`;

// In the page: 10 s of a 5 ms timer with nothing else asked of the page; every tick later than
// 30 ms is a task that would have held up a keystroke.
const IDLE_STALLS = `() => new Promise((resolve) => {
  const begin = performance.now();
  let last = begin;
  const stalls = [];
  const id = setInterval(() => {
    const now = performance.now();
    if (now - last > 30) stalls.push(now - last);
    last = now;
    if (now - begin < 10000) return;
    clearInterval(id);
    resolve(stalls);
  }, 5);
})`;

// In the page: the cards in view laid out and painted again with no script of ours (the list's
// content moved by a pixel and back), measured as a keystroke is: the floor of any keystroke
// that changes the cards, after `gap` ms without a frame to paint.
const REPAINT_CARDS = `(gap) => new Promise((resolve) => setTimeout(() => {
  const content = document.querySelector('[role=listbox] > div');
  const start = performance.now();
  content.style.marginLeft = content.style.marginLeft ? '' : '1px';
  void document.body.offsetHeight;
  const layout = performance.now();
  requestAnimationFrame(() => {
    const frame = performance.now();
    setTimeout(() => resolve({ total: performance.now() - start, script: 0, layout: layout - start, wait: frame - layout, frame: performance.now() - frame }));
  });
}, gap))`;

const SELECT_HALF_WAY = `async () => {
  const list = document.querySelector('[role=listbox]');
  list.scrollTop = list.scrollHeight / 2;
  await new Promise((r) => requestAnimationFrame(() => setTimeout(r)));
  const start = performance.now();
  const card = [...document.querySelectorAll('[data-card-id]')][3];
  card.querySelector('button').click();
  await new Promise((r) => requestAnimationFrame(() => setTimeout(r)));
  if (card.getAttribute('aria-selected') !== 'true') throw new Error('the clicked card did not become active');
  list.scrollTop = 0;
  return performance.now() - start;
}`;

// In the page: a click on the `n`th card in view, resolved once the next frame is painted.
const CHOOSE_CARD = `(n) => new Promise((resolve) => {
  const card = [...document.querySelectorAll('[data-card-id]')][n];
  card.querySelector('button').click();
  requestAnimationFrame(() => setTimeout(() => resolve(card.getAttribute('aria-selected') === 'true')));
})`;
const TYPIST_QUERY = [...'budget 12'];
const TYPIST_PACE_MS = 120;

const quantile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
const stats = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return `median ${quantile(sorted, 0.5).toFixed(1)} ms, p90 ${quantile(sorted, 0.9).toFixed(1)} ms, max ${sorted[sorted.length - 1].toFixed(1)} ms`;
};
const median = (values) => quantile([...values].sort((a, b) => a - b), 0.5);
const own = (k) => k.script + k.layout + k.frame;
const phases = (keys) =>
  `own cost (script, layout, frame) ${median(keys.map(own)).toFixed(1)}; script ${median(keys.map((k) => k.script)).toFixed(1)}, style and layout ${median(keys.map((k) => k.layout)).toFixed(1)}, frame wait ${median(keys.map((k) => k.wait)).toFixed(1)}, frame ${median(keys.map((k) => k.frame)).toFixed(1)} ms (medians)`;

/** The workbench's web content process: its main thread does the page's work. */
function webProcessOf(program) {
  const parent = workbenchPid(program);
  const children = fs.readFileSync(`/proc/${parent}/task/${parent}/children`, 'utf8').trim().split(/\s+/).map(Number);
  const pid = children.find((child) => fs.readFileSync(`/proc/${child}/stat`, 'utf8').includes('(WebKitWebProces)'));
  if (!pid) throw new Error('the web content process was not found under the workbench');
  return pid;
}
// Nanoseconds on a CPU and waiting for one, of the web process's main thread.
const schedstat = (pid) => fs.readFileSync(`/proc/${pid}/task/${pid}/schedstat`, 'utf8').trim().split(/\s+/).map(Number);
// Page faults of the web process's main thread: memory the allocator had handed back to the
// system and a frame takes again (zero-filled tile buffers after a pause) shows up here.
const minorFaults = (pid) => Number(readStat(`/proc/${pid}/task/${pid}/stat`).fields[7]);
let webProcess = 0;
const timed = async (browser, fn, ...args) => {
  const [cpu0, waited0] = schedstat(webProcess);
  const faults0 = minorFaults(webProcess);
  const k = await inPage(browser, fn, ...args);
  const [cpu1, waited1] = schedstat(webProcess);
  return { ...k, cpu: (cpu1 - cpu0) / 1e6, waited: (waited1 - waited0) / 1e6, faults: minorFaults(webProcess) - faults0 };
};
const keystroke = (browser, key) => timed(browser, KEYSTROKE, key);

const QUERIES = [
  ['matching every canvas ("a" in the code)', ['a']],
  ['matching a fifth ("budget")', [...'budget']],
  ['matching one ("quiz 9998")', [...'quiz 9998']],
  ['matching none ("zzzz")', [...'zzzz']],
  ['pasted, every pair common, matching none', ['setvalue3, value3]']],
];
const builds = [{ label: 'this build', binary: workbenchBinary }];
if (BASELINE) builds.push({ label: 'baseline', binary: path.join(path.resolve(BASELINE), 'workbench', 'quillo') });
// Each build starts in a home of its own, as a user's program does: a start right after the
// other build's in one home met the state that build left (its first start of every round took
// 1.6-1.9x as long to list the library, whichever build went first).
let bytes = 0;
for (const build of builds) {
  build.sandbox = makeSandbox();
  bytes = writeProjects(build.sandbox.home);
  build.firstKeys = [];
  build.idleFirstKeys = [];
  build.listPainted = [];
  build.interactive = [];
  build.idleFrames = [];
  build.repaintAfterIdle = [];
  build.repaintRightAfter = [];
  build.stalls = null;
  build.queries = QUERIES.map(([label]) => ({ label, last: [], all: [] }));
  build.afterChoice = [];
  build.throughStart = [];
}
console.log(`library: ${COUNT} canvases, ${(bytes / 1e6).toFixed(1)} MB in the projects folder of each build's home`);
const runsPerRound = Math.ceil(RUNS / STARTS);

/** One round of one build: a start for the first keystroke 1 s after the list, then a start whose page goes idle first and then takes every query. */
async function round(build, index) {
  let program;
  try {
    program = await startProgram({ sandbox: build.sandbox, binary: build.binary, env: shaderEnv });
    webProcess = webProcessOf(program);
    const painted = await inPage(program.browser, LIBRARY_PAINTED, COUNT);
    build.listPainted.push(painted);
    await inPage(program.browser, `(at) => new Promise((r) => setTimeout(r, Math.max(0, at + 1000 - performance.now())))`, painted);
    build.firstKeys.push(await keystroke(program.browser, 'q'));
    await program.close();

    program = await startProgram({ sandbox: build.sandbox, binary: build.binary, env: shaderEnv });
    webProcess = webProcessOf(program);
    const listed = await inPage(program.browser, LIBRARY_PAINTED, COUNT);
    await inPage(program.browser, `(at) => new Promise((r) => setTimeout(r, Math.max(0, at + 1000 - performance.now())))`, listed);
    const typingEnds = Date.now() + TYPE_FOR_S * 1000;
    for (let run = index; Date.now() < typingEnds; ) {
      for (const key of [...TYPIST_QUERY, 'Escape']) {
        const k = await keystroke(program.browser, key);
        build.throughStart.push({ ...k, key: key === 'Escape' ? 'Esc' : key, run, label: 'typed through the start' });
        await inPage(program.browser, `(ms) => new Promise((r) => setTimeout(r, ms))`, Math.max(0, TYPIST_PACE_MS - k.total));
      }
    }
    await program.close();

    program = await startProgram({ sandbox: build.sandbox, binary: build.binary, env: shaderEnv });
    webProcess = webProcessOf(program);
    const { browser } = program;
    await inPage(browser, LIBRARY_PAINTED, COUNT);
    await inPage(browser, IDLE);
    build.idleFirstKeys.push(await keystroke(browser, 'q'));
    await keystroke(browser, 'Escape');
    await inPage(browser, IDLE);
    build.interactive.push(await inPage(browser, SELECT_HALF_WAY));
    // The selected canvas renders, and a spare frame page is warmed after it.
    await inPage(browser, IDLE);
    for (let i = 0; i < 7; i++) build.idleFrames.push(await timed(browser, IDLE_FRAME));
    for (let i = 0; i < 4; i++) {
      build.repaintAfterIdle.push(await timed(browser, REPAINT_CARDS, 1000));
      build.repaintRightAfter.push(await timed(browser, REPAINT_CARDS, 30));
    }
    if (index === 0) build.stalls = await inPage(browser, IDLE_STALLS);
    for (const [q, [, keys]] of QUERIES.entries()) {
      const { last, all } = build.queries[q];
      for (let r = 0; r < runsPerRound; r++) {
        const run = index * runsPerRound + r;
        for (const key of keys) all.push({ ...(await keystroke(browser, key)), key, run });
        last.push(all[all.length - 1]);
        all.push({ ...(await keystroke(browser, 'Escape')), key: 'Esc', run });
      }
      const shown = await inPage(browser, `() => document.querySelector('input[type=search]').value`);
      if (shown !== '') throw new Error(`the search field still holds ${JSON.stringify(shown)}`);
    }
    for (let r = 0; r < runsPerRound; r++) {
      const run = index * runsPerRound + r;
      await inPage(browser, IDLE);
      if (!(await inPage(browser, CHOOSE_CARD, 1 + (run % 6)))) throw new Error('the clicked card did not become active');
      for (const key of TYPIST_QUERY) {
        const k = await keystroke(browser, key);
        build.afterChoice.push({ ...k, key, run, label: 'typed after a click on a card' });
        await inPage(browser, `(ms) => new Promise((r) => setTimeout(r, ms))`, Math.max(0, TYPIST_PACE_MS - k.total));
      }
      build.afterChoice.push({ ...(await keystroke(browser, 'Escape')), key: 'Esc', run, label: 'typed after a click on a card' });
    }
  } finally {
    await program?.close();
  }
}

/** Prints one build's figures; returns the medians that the comparison with the baseline uses. */
function report(build) {
  const say = (line) => console.log(builds.length > 1 ? `[${build.label}] ${line}` : line);
  const { firstKeys, idleFirstKeys } = build;
  say(`whole library listed after the page's start: ${stats(build.listPainted)}`);
  say(`select a card half way down after scrolling: ${stats(build.interactive)}`);
  say(`a frame with nothing changed: ${stats(build.idleFrames.map((k) => k.total))}; ${phases(build.idleFrames)}; main thread on a CPU per call (the driver's share) ${stats(build.idleFrames.map((k) => k.cpu))}`);
  say(`the cards in view repainted with no script (a keystroke's floor): 1 s after the last frame ${stats(build.repaintAfterIdle.map(own))}, 30 ms after one ${stats(build.repaintRightAfter.map(own))} (layout and frame, no frame wait); main thread's page faults per repaint (median) ${median(build.repaintAfterIdle.map((k) => k.faults))} and ${median(build.repaintRightAfter.map((k) => k.faults))}`);
  say(`the page left idle for 10 s: ${build.stalls.length} tasks over 30 ms${build.stalls.length ? `, the longest ${Math.max(...build.stalls).toFixed(0)} ms` : ''}`);
  say(`first search keystroke after a start (1 s after the list): ${stats(firstKeys.map((k) => k.total))}; ${phases(firstKeys)}`);
  say(`first search keystroke after a start, once the page is idle: ${stats(idleFirstKeys.map((k) => k.total))}; ${phases(idleFirstKeys)}; main thread's page faults (median) ${median(idleFirstKeys.map((k) => k.faults))}`);
  const figures = { 'first keystroke, 1 s after the list': median(firstKeys.map((k) => k.total)), 'first keystroke, page idle': median(idleFirstKeys.map((k) => k.total)) };
  const every = [...firstKeys, ...idleFirstKeys].map((k) => k.total);
  const slowest = [];
  for (const { label, last, all } of build.queries) {
    every.push(...all.map((k) => k.total));
    slowest.push(...all.map((k) => ({ ...k, label })));
    say(`search keystroke, ${label}: last key ${stats(last.map((k) => k.total))}; ${phases(last)}; every key incl. Esc ${stats(all.map((k) => k.total))}`);
    figures[`every key, ${label.replace(/ \(.*/, '')}`] = median(all.map((k) => k.total));
  }
  const afterChoice = build.afterChoice.map((k) => k.total);
  say(`search typed at ${TYPIST_PACE_MS} ms a key right after a click on a card ("${TYPIST_QUERY.join('')}"): every key incl. Esc ${stats(afterChoice)}; ${phases(build.afterChoice)}; keys over 50 ms: ${afterChoice.filter((t) => t > 50).length} of ${afterChoice.length}`);
  figures['every key, typed after a click on a card'] = median(afterChoice);
  figures['worst key, typed after a click on a card'] = Math.max(...afterChoice);
  every.push(...afterChoice);
  slowest.push(...build.afterChoice);
  const throughStart = build.throughStart.map((k) => k.total);
  say(`search typed at ${TYPIST_PACE_MS} ms a key from 1 s after the list for ${TYPE_FOR_S} s ("${TYPIST_QUERY.join('')}", Esc, again): every key ${stats(throughStart)}; ${phases(build.throughStart)}; keys over 50 ms: ${throughStart.filter((t) => t > 50).length} of ${throughStart.length}, over 200 ms: ${throughStart.filter((t) => t > 200).length}`);
  figures['every key, typed through the start'] = median(throughStart);
  figures['worst key, typed through the start'] = Math.max(...throughStart);
  every.push(...throughStart);
  slowest.push(...build.throughStart);
  slowest.sort((a, b) => b.total - a.total);
  const shownKey = (k) => `${k.key === 'Esc' ? 'Esc' : JSON.stringify(k.key)} of ${k.label.replace(/ \(.*/, '')}, run ${k.run + 1}, field ${JSON.stringify(k.value)}`;
  const described = (k) =>
    `${k.total.toFixed(0)} ms (${shownKey(k)}: script ${k.script.toFixed(0)}, layout ${k.layout.toFixed(0)}, frame wait ${k.wait.toFixed(0)}, frame ${k.frame.toFixed(0)}; main thread on a CPU ${k.cpu.toFixed(0)}, waiting for one ${k.waited.toFixed(0)})`;
  say(`slowest search keystrokes: ${slowest.slice(0, 5).map(described).join('; ')}`);
  say(`search keystrokes, own cost (script, layout, frame; no frame wait): ${stats(slowest.map(own))}`);
  say(`search keystrokes, main thread's CPU time per keystroke (incl. the driver's call): ${stats(slowest.map((k) => k.cpu))}; waiting for a CPU: ${stats(slowest.map((k) => k.waited))}`);
  const unhindered = slowest.filter((k) => k.waited < 2);
  say(`search keystrokes whose main thread waited under 2 ms for a CPU (${unhindered.length} of ${slowest.length}): ${stats(unhindered.map((k) => k.total))}`);
  const worst = Math.max(...every);
  say(`search keystroke ratio to the goal, worst of every keystroke: ${(worst / GOAL_MS).toFixed(2)} (${worst.toFixed(1)} ms; goal < ${GOAL_MS} ms, ratio < 1)`);
  figures['own cost, every keystroke'] = median(slowest.map(own));
  figures['script, every keystroke'] = median(slowest.map((k) => k.script));
  figures['frame, every keystroke'] = median(slowest.map((k) => k.frame));
  figures['every keystroke, p90'] = quantile([...every].sort((a, b) => a - b), 0.9);
  figures['worst keystroke'] = worst;
  return figures;
}

try {
  if (shaderCacheEmpty()) {
    const warm = await startProgram({ sandbox: builds[0].sandbox, env: shaderEnv });
    try {
      await inPage(warm.browser, LIBRARY_PAINTED, COUNT);
      webProcess = webProcessOf(warm);
      await keystroke(warm.browser, 'q');
      await keystroke(warm.browser, 'Escape');
    } finally {
      await warm.close();
    }
  }
  console.log(shaderCondition());
  // Rounds alternate the builds, so both meet the same load, and which goes first alternates
  // too: the first start after the other build's session was slower whichever build it was.
  for (let index = 0; index < STARTS; index++) for (const build of index % 2 === 0 ? builds : [...builds].reverse()) await round(build, index);
  const [ours, baseline] = builds.map(report);
  if (baseline) {
    for (const [name, value] of Object.entries(ours)) {
      console.log(`ratio this build / baseline, ${name}: ${(value / baseline[name]).toFixed(2)} (${value.toFixed(1)} / ${baseline[name].toFixed(1)} ms)`);
    }
  }
} finally {
  for (const build of builds) build.sandbox.remove();
}
