// Benchmark: where a user waits for a canvas in the real workbench window (WebKitGTK under
// WebKitWebDriver): New -> paste -> Run App to the canvas painted, a sidebar switch to another
// canvas to it painted, both against a bare transform + mount of the same component in a warm
// frame, taken right after each run so that each pair meets the same load of the machine (the
// bare figure alone moves by 2x between runs of one build); and the program's memory over 100
// canvas switches. Run App is timed with the click in the frame after the paste (the goal's row)
// and, apart, a second after it, as a person clicks: the workbench compiles what is pasted at
// once, so by then it is compiled. Memory (each process's private resident memory) is sampled
// after every switch, and the lowest samples of the first and the second half after a warm-up
// are compared.
//
//   xvfb-run -a dbus-run-session -- node bench/workbench-render-webview.mjs [--runs 10] [--switches 100] [--small-heap] [--cold-shaders] [--build <build dir>]
//
// `--small-heap` tells the script engine of the program's processes that the machine has 512 MiB:
// its collector then runs a full collection far more often, so the memory samples show the heap
// that is still reachable with little of the garbage that otherwise comes and goes over dozens of
// switches (a leak's trend shows in fewer switches; the timings are not a user's).
//
// `--switches 0` leaves out the memory part (for quick before/after runs of the timings).
//
// The first Run App of a run meets whatever the start-up left; every later one, and every switch,
// is taken once the spare frame page (where the build has one) is warm. While each spare loads, the
// tasks that hold the workbench page's main thread (the pages share it) are timed: a keystroke or
// click meanwhile waits for them.
//
// The bare renders run in a frame page of the bench's own, beside the workbench's (same page
// process, so the same main thread), kept warm with the compiler loaded; each one waits for the
// workbench's spare to be warm, so it neither slows the spare's load nor meets it. The frame is
// removed before the memory switches, which then sample the workbench alone, from a heap that
// has just had a full collection.
//
// "Painted": the canvas itself posts to the top page from an effect's next animation frame, so
// the figure includes React's commit and a frame of paint in the canvas frame.
import os from 'node:os';
import path from 'node:path';
import { arg, useBuildDir } from './lib/cli.mjs';
import { BARE_RENDER, component, fmt, stats } from './lib/dashboard.mjs';
import { programMemory } from './lib/processMemory.mjs';
import { shaderCacheEmpty, shaderCondition, shaderEnv } from './lib/shaderCache.mjs';
import { spareFrameAppears, spareFrameWarm } from './lib/spareFrame.mjs';
import { importTs } from './lib/tsModule.mjs';

const RUNS = Number(arg('--runs', '10'));
const SWITCHES = Number(arg('--switches', '100'));
// Memory: the first switches only warm up; the rest is compared half against half, and at the
// default each half (45 switches) spans at least one of the collector's cycles (see below).
const MEMORY_WARM_UP = 10;
const BARE_WARM_UPS = 5;
// Bare renders after each run, of which the median counts (one alone often meets a collection).
const BARE_PER_RUN = 3;
const BARE_FRAME_ID = 'bench-bare-frame';
const PASTE_TO_CLICK_MS = 1000;
const SMALL_HEAP = process.argv.includes('--small-heap');
const programEnv = SMALL_HEAP ? { ...shaderEnv, JSC_forceRAMSize: String(512 * 1024 * 1024) } : shaderEnv;
useBuildDir();

const { inPage, makeSandbox, startProgram } = await importTs('tests/e2e/lib/session.ts', ['webdriverio']);

/**
 * The dashboard component, telling the top page when it has been painted and when it got there:
 * its code evaluated, the tree rendered, committed, its effect run (times on the clock both pages
 * share, `performance.timeOrigin + performance.now()`).
 */
function paintedCanvas(variant) {
  return (
    component(variant).replace('export default function Dashboard()', 'function Dashboard()') +
    `
const benchNow = () => performance.timeOrigin + performance.now();
const benchEvaluated = benchNow();

function BenchPainted() {
  const rendered = benchNow();
  const committed = React.useRef(0);
  const styled = React.useRef(0);
  React.useLayoutEffect(() => {
    committed.current = benchNow();
    // After the commit's mutation observers (the utility-CSS generator's among them).
    queueMicrotask(() => {
      styled.current = benchNow();
    });
  }, []);
  React.useEffect(() => {
    const effect = benchNow();
    requestAnimationFrame(() =>
      top.postMessage({ benchPainted: ${variant}, steps: { evaluated: benchEvaluated, rendered, committed: committed.current, styled: styled.current, effect, frame: benchNow() } }, '*'),
    );
  }, []);
  return null;
}

export default function BenchCanvas() {
  return (
    <>
      <Dashboard />
      <BenchPainted />
    </>
  );
}
`
  );
}

// Installed in the workbench page: times of the canvases' paint messages, their steps, and when
// each frame element was added (a spare page starting to load).
const PAINT_LISTENER = `() => {
  window.__painted = new Map();
  window.__steps = new Map();
  window.__paintWaiters = [];
  window.__framesAdded = [];
  new MutationObserver((records) => {
    for (const r of records) for (const n of r.addedNodes) if (n.nodeName === 'IFRAME' && n.id !== '${BARE_FRAME_ID}') window.__framesAdded.push(performance.now());
  }).observe(document.body, { childList: true, subtree: true });
  addEventListener('message', (e) => {
    if (!e.data || typeof e.data.benchPainted !== 'number') return;
    const now = performance.now();
    window.__painted.set(e.data.benchPainted, now);
    if (e.data.steps) window.__steps.set(e.data.benchPainted, e.data.steps);
    for (const w of window.__paintWaiters.splice(0)) w();
  });
  window.__waitPainted = (variant, since) => new Promise((resolve, reject) => {
    const limit = setTimeout(() => reject(new Error('canvas ' + variant + ' was not painted')), 60000);
    const check = () => {
      const t = window.__painted.get(variant);
      if (t !== undefined && t >= since) { clearTimeout(limit); resolve(t); } else window.__paintWaiters.push(check);
    };
    check();
  });
  // The stretches in which the main thread ran no task of ours for over 30 ms (something else
  // had it), from \`start\`, as [from, ms]; the returned function stops and hands them over.
  window.__watchMainThread = (start) => {
    const blocked = [];
    let watching = true;
    let last = performance.now();
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      const now = performance.now();
      if (now - last > 30) blocked.push([last - start, now - last]);
      last = now;
      if (watching) setTimeout(() => channel.port2.postMessage(0), 0);
    };
    channel.port2.postMessage(0);
    return () => {
      watching = false;
      return blocked;
    };
  };
  // Where the time of one run went, in ms from the click: each step's time, a frame page added
  // (a spare starting to load) before the canvas was painted, and how much of the wait for the
  // animation frame after the effect the main thread was busy (the rest: waiting for the
  // compositor to take a frame).
  window.__stepsOf = (variant, start, blocked = []) => {
    const s = window.__steps.get(variant);
    const painted = window.__painted.get(variant);
    if (!s) return null;
    const at = (t) => t - performance.timeOrigin - start;
    const spare = window.__framesAdded.find((t) => t > start && t < painted);
    const before = window.__framesAdded.filter((t) => t <= start).pop();
    const [from, to] = [at(s.effect), at(s.frame)];
    const frameWaitBusy = blocked.reduce((sum, [b, ms]) => sum + Math.max(0, Math.min(to, b + ms) - Math.max(from, b)), 0);
    // The workbench's compile of this canvas, where the build measures it (the page keeps the
    // last one), if it was answered before the code was evaluated.
    const evaluatedAt = s.evaluated - performance.timeOrigin;
    const compile = performance.getEntriesByName('canvas-compile').filter((m) => m.startTime + m.duration <= evaluatedAt).pop();
    return {
      evaluated: at(s.evaluated), rendered: at(s.rendered), committed: at(s.committed), styled: at(s.styled), effect: from, frame: to,
      painted: painted - start, frameWaitBusy, spareAt: spare === undefined ? null : spare - start, pageAddedAt: before === undefined ? null : before - start,
      compileAsked: compile ? compile.startTime - start : null, compiled: compile ? compile.startTime + compile.duration - start : null,
    };
  };
}`;

// The bare frame: a canvas frame page at the address and with the sandbox of the workbench's,
// out of sight and out of the workbench's frame pool (no title, so never taken for its spare).
const OPEN_BARE_FRAME = `() => {
  const theirs = document.querySelector('iframe[title="Canvas Runtime"]');
  if (!theirs) throw new Error('no canvas frame to copy');
  const frame = document.createElement('iframe');
  frame.id = '${BARE_FRAME_ID}';
  if (theirs.hasAttribute('sandbox')) frame.setAttribute('sandbox', theirs.getAttribute('sandbox'));
  frame.setAttribute('aria-hidden', 'true');
  frame.tabIndex = -1;
  frame.style.cssText = 'position: fixed; left: 0; top: 0; width: 1024px; height: 768px; border: 0; visibility: hidden; pointer-events: none';
  frame.src = theirs.src;
  document.body.appendChild(frame);
}`;

// Allocates in the page until a full collection has run (JSC's eden collections keep every
// object that outlived a collection); answers the ms taken, or null when none came in 30 s.
const FULL_COLLECTION = `async () => {
  const start = performance.now();
  const tick = () => new Promise((resolve) => setTimeout(resolve, 0));
  const chunk = () => Array.from({ length: 20000 }, (_, i) => ({ i, next: [i, i + 1] }));
  // Garbage until the target is collected; held over a task turn, so it ages and fills the old
  // space (a weak target lives out the job in which it was reached).
  const untilCollected = async (ref) => {
    while (ref.deref() !== undefined) {
      if (performance.now() - start > 30000) return false;
      let held = [];
      for (let i = 0; i < 10; i++) held.push(chunk());
      await tick();
      held = null;
    }
    return true;
  };
  let old = {};
  const oldRef = new WeakRef(old);
  // Once a collection has run with it held, only a full one takes it.
  if (!(await untilCollected(new WeakRef({})))) return null;
  old = null;
  return (await untilCollected(oldRef)) ? performance.now() - start : null;
}`;

// New -> the code set into the editor (as a paste does) -> Run App; ms from the click on Run App.
// `pasteToClickMs`: how long after the paste the click comes (0: the next frame).
const RUN_APP = `async (name, code, variant, pasteToClickMs = 0) => {
  const until = async (find) => { for (;;) { const el = find(); if (el) return el; await new Promise((r) => setTimeout(r, 5)); } };
  const button = (text) => Array.from(document.querySelectorAll('button')).find((b) => b.textContent.trim() === text);
  (await until(() => button('New'))).click();
  const area = await until(() => document.querySelector('textarea'));
  const setValue = (el, value) => {
    const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, value);
    el.dispatchEvent(new Event('input', { bubbles: true }));
  };
  setValue(area, code);
  setValue(document.querySelector('input[placeholder="e.g. My Fitness Tracker"]'), name);
  const run = await until(() => button('Run App'));
  await new Promise((r) => requestAnimationFrame(() => setTimeout(r, pasteToClickMs)));
  const start = performance.now();
  const watch = window.__watchMainThread(start);
  run.click();
  const painted = await window.__waitPainted(variant, start);
  return { ms: painted - start, steps: window.__stepsOf(variant, start, watch()) };
}`;

// A click on the card of the canvas named `name`; ms to that canvas painted.
const SWITCH = `async (name, variant) => {
  const card = Array.from(document.querySelectorAll('[data-testid^="canvas-card-"] button[title]')).find((b) => b.title.startsWith(name + '.'));
  if (!card) throw new Error('no card ' + name);
  const start = performance.now();
  const watch = window.__watchMainThread(start);
  card.click();
  const painted = await window.__waitPainted(variant, start);
  return { ms: painted - start, steps: window.__stepsOf(variant, start, watch()) };
}`;

const untilNewButton = (browser) =>
  browser.waitUntil(async () => (await inPage(browser, `() => !!Array.from(document.querySelectorAll('button')).find((b) => b.textContent.trim() === 'New')`)) === true, {
    timeout: 30_000,
  });

// The programs share the benches' GL shader cache, filled by one Run App in a session of its
// own when it is empty (the software GL's shader compiles held back the first canvases' frames).
if (shaderCacheEmpty()) {
  const warmSandbox = makeSandbox();
  const warm = await startProgram({ sandbox: warmSandbox, env: shaderEnv });
  try {
    await untilNewButton(warm.browser);
    await inPage(warm.browser, `() => (${PAINT_LISTENER})()`);
    await inPage(warm.browser, RUN_APP, 'Shaders', paintedCanvas(9999), 9999, PASTE_TO_CLICK_MS);
  } finally {
    await warm.close();
    warmSandbox.remove();
  }
}

const sandbox = makeSandbox();
const program = await startProgram({ sandbox, env: programEnv });
const { browser } = program;
try {
  await untilNewButton(browser);
  await inPage(browser, `() => (${PAINT_LISTENER})()`);
  const pause = () => browser.pause(300);

  // A build that keeps a spare frame page loads it behind the shown one; a user who looks at a
  // canvas for a moment finds it warm (compiler and libraries loaded). Measured, then waited for.
  let hasSpare = null;
  const spareWarmups = [];
  // The tasks over 30 ms, per load, that held the workbench page's main thread while the
  // spare loaded: any keystroke or click meanwhile waits for them.
  const spareBlocks = [];
  const spareWarm = async (record = true) => {
    const start = Date.now();
    await inPage(browser, `() => { window.__spareWatch = window.__watchMainThread(performance.now()); }`);
    hasSpare ??= await spareFrameAppears(browser, 5_000);
    if (hasSpare) await browser.waitUntil(() => spareFrameWarm(browser), { timeout: 60_000, interval: 50 });
    const blocked = await inPage(browser, `() => window.__spareWatch().map(([, ms]) => ms)`);
    if (!hasSpare || !record) return;
    spareWarmups.push(Date.now() - start);
    spareBlocks.push(blocked);
  };

  // Bare transform + mount in the bench's own frame page, warm: the compiler is loaded into it
  // (the workbench compiles elsewhere, so its frame pages have none), and the first renders only
  // warm it up. Opened once the first Run App has made a canvas frame to copy.
  const inBareFrame = async (script, ...args) => {
    await browser.switchFrame(await browser.$(`#${BARE_FRAME_ID}`));
    try {
      return await inPage(browser, script, ...args);
    } finally {
      await browser.switchFrame(null);
    }
  };
  let bareOpen = false;
  const openBareFrame = async () => {
    await inPage(browser, OPEN_BARE_FRAME);
    await browser.waitUntil(
      () => inBareFrame(`() => performance.getEntriesByName('canvas-frame-warm').length > 0 || !!(window.React && window.ReactDOM && window.Recharts && window.LucideReact)`),
      { timeout: 60_000, interval: 50 },
    );
    await inBareFrame(`() => window.Babel ? true : new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = './vendor/babel.min.js';
      script.onload = resolve;
      script.onerror = () => reject(new Error('no compiler'));
      document.head.appendChild(script);
    }).then(() => true)`);
    for (let i = 0; i < BARE_WARM_UPS; i++) await inBareFrame(`(code) => (${BARE_RENDER})(code)`, component(2000 + i));
    bareOpen = true;
  };
  // After each run, once the spare is warm again (as the next run needs it anyway): the bare
  // figure beside it.
  const bareAfter = async (bare, variant) => {
    await pause();
    await spareWarm();
    if (!bareOpen) await openBareFrame();
    const renders = [];
    for (let i = 0; i < BARE_PER_RUN; i++) renders.push(await inBareFrame(`(code) => (${BARE_RENDER})(code)`, component(variant * 10 + i)));
    bare.push(stats(renders).median);
    await pause();
  };

  const runApp = [];
  const bareRunApp = [];
  for (let i = 0; i < RUNS; i++) {
    if (i > 0) await spareWarm(false);
    runApp.push(await inPage(browser, RUN_APP, `Bench-${i}`, paintedCanvas(i), i));
    await bareAfter(bareRunApp, 1000 + i);
  }

  // Switches between the canvases just made, each to one not shown last.
  const switches = [];
  const bareSwitches = [];
  for (let i = 0; i < RUNS; i++) {
    const variant = i % 2 === 0 ? 0 : 1;
    await spareWarm(false);
    switches.push(await inPage(browser, SWITCH, `Bench-${variant}`, variant));
    await bareAfter(bareSwitches, 3000 + i);
  }

  // The memory switches sample the workbench alone, from a collected heap: spread out, the bare
  // renders leave hundreds of MiB of old garbage that would otherwise last into them.
  let collectedMs;
  if (SWITCHES > 0) {
    await inPage(browser, `() => document.getElementById('${BARE_FRAME_ID}').remove()`);
    bareOpen = false;
    // Not with the small heap, whose collector already runs full collections often: there the
    // garbage this makes kept the web process collecting on 2-3 CPUs, and the call never came
    // back (the driver gave up after 13 minutes).
    if (!SMALL_HEAP) collectedMs = await inPage(browser, FULL_COLLECTION);
  }

  // Memory after every switch, once the shown canvas has settled and the next spare is warm, of
  // every process below the driver (the shell, its web and network processes).
  const pid = program.driver.pid;
  const memory = [];
  const lastShown = (RUNS - 1) % 2;
  for (let i = 0; i < SWITCHES; i++) {
    // Each to a canvas other than the one shown: a click on the shown canvas paints nothing.
    const variant = (lastShown + 1 + i) % RUNS;
    await spareWarm(false);
    await inPage(browser, SWITCH, `Bench-${variant}`, variant);
    await pause();
    await spareWarm(false);
    memory.push(programMemory(pid, { shell: (p) => p.comm === 'quillo' }));
  }

  // New -> paste -> Run App at a person's pace: the click a second after the paste. Last, so
  // the canvases above stay at the top of the list.
  const pacedRunApp = [];
  const barePaced = [];
  for (let i = 0; i < RUNS; i++) {
    await spareWarm(false);
    pacedRunApp.push(await inPage(browser, RUN_APP, `Paced-${i}`, paintedCanvas(100 + i), 100 + i, PASTE_TO_CLICK_MS));
    await bareAfter(barePaced, 4000 + i);
  }

  // Each run came back as its time and its steps.
  const timed = (runs) => runs.map((run) => run.ms);
  const stepsOf = (runs) => runs.map((run) => run.steps).filter(Boolean);
  const runAppSteps = stepsOf(runApp);
  const pacedSteps = stepsOf(pacedRunApp);
  const switchSteps = stepsOf(switches);
  runApp.splice(0, runApp.length, ...timed(runApp));
  pacedRunApp.splice(0, pacedRunApp.length, ...timed(pacedRunApp));
  switches.splice(0, switches.length, ...timed(switches));

  // Each run over the bare figure taken right after it (so the machine's load over a run drops
  // out), and the ratio of the two medians beside it.
  const pairs = (runs, bare) => runs.map((ms, i) => ms / bare[i]);
  const toBare = (runs, bare) => stats(pairs(runs, bare)).median.toFixed(2);
  const ofMedians = (runs, bare) => (stats(runs).median / stats(bare).median).toFixed(2);
  const bare = [...bareRunApp, ...bareSwitches, ...barePaced];
  console.log(
    `WebKitGTK workbench window (${path.join(process.env.QUILLO_BUILD_DIR, 'workbench/quillo')}), ${os.cpus().length} cores, ${RUNS} runs, ${shaderCondition()}`,
  );
  const against = (runs, bare) => `ratio to bare ${toBare(runs, bare)} (goal <= 1.3), median of each run over the bare render after it; ratio of the medians ${ofMedians(runs, bare)}`;
  console.log(`New -> paste -> Run App to painted: ${fmt(stats(runApp))}; ${against(runApp, bareRunApp)}`);
  // The first run comes right after the start, before the page has warmed up its frame page and
  // compiler (they wait for the library list to paint); the others each find a warm spare.
  const warmRuns = runApp.slice(1);
  console.log(
    `  first after the start ${runApp[0].toFixed(0)} ms (${(runApp[0] / bareRunApp[0]).toFixed(2)} x its bare); the ${warmRuns.length} after it: ${fmt(stats(warmRuns))}; ${toBare(warmRuns, bareRunApp.slice(1))} x bare`,
  );
  console.log(`  with the click ${PASTE_TO_CLICK_MS} ms after the paste: ${fmt(stats(pacedRunApp))}; ${toBare(pacedRunApp, barePaced)} x bare (${ofMedians(pacedRunApp, barePaced)} of the medians)`);
  console.log(`canvas switch to painted: ${fmt(stats(switches))}; ${against(switches, bareSwitches)}`);
  console.log(
    `bare transform + evaluate + synchronous mount, after each run: ${fmt(stats(bare))}; after Run App ${fmt(stats(bareRunApp))}; after paced ${fmt(stats(barePaced))}; after switch ${fmt(stats(bareSwitches))}`,
  );
  const inOrder = (values, digits = 0) => values.map((v) => v.toFixed(digits)).join(', ');
  console.log(`  each run in order (ms): Run App ${inOrder(runApp)}; paced ${inOrder(pacedRunApp)}; switch ${inOrder(switches)}`);
  console.log(`  the bare render after each in order (ms): Run App ${inOrder(bareRunApp)}; paced ${inOrder(barePaced)}; switch ${inOrder(bareSwitches)}`);
  console.log(
    `  each run over its bare render in order: Run App ${inOrder(pairs(runApp, bareRunApp), 2)}; paced ${inOrder(pairs(pacedRunApp, barePaced), 2)}; switch ${inOrder(pairs(switches, bareSwitches), 2)}`,
  );
  if (hasSpare) {
    console.log(`spare frame page warm after a canvas is shown (waited for after each run, before its bare render): ${fmt(stats(spareWarmups))}`);
    const longest = spareBlocks.map((b) => Math.max(0, ...b));
    const over50 = spareBlocks.flat().filter((ms) => ms > 50).length;
    console.log(
      `  the workbench page's thread held by a task while it loads (over 30 ms counted): longest per load median ${stats(longest).median.toFixed(0)} ms, worst ${Math.max(...longest).toFixed(0)} ms; tasks over 50 ms: ${over50} in ${spareBlocks.length} loads`,
    );
  } else console.log('no spare frame page in this build: every Run App loads a cold frame page');
  // Where a run's time went, as medians of each step's share: to the code evaluated in the
  // frame (the workbench's re-render, the message, the frame's pipeline), the canvas's React
  // render, its commit, the utility CSS for its classes, the frame's next animation frame (and
  // how much of that wait the main thread was busy), the message back.
  const breakdown = (label, steps) => {
    if (steps.length === 0) return;
    const part = (pick) => stats(steps.map(pick)).median.toFixed(0);
    console.log(
      `  ${label}, medians (ms): code evaluated ${part((s) => s.evaluated)} after the click, rendered +${part((s) => s.rendered - s.evaluated)}, committed +${part((s) => s.committed - s.rendered)}, utility CSS +${part((s) => s.styled - s.committed)}, animation frame +${part((s) => s.frame - s.effect)} (main thread busy ${part((s) => s.frameWaitBusy)} of it), heard +${part((s) => s.painted - s.frame)}`,
    );
    const overlapped = steps.filter((s) => s.spareAt !== null);
    if (overlapped.length > 0) console.log(`    a frame page was added before the paint in ${overlapped.length} of ${steps.length} (at ${overlapped.map((s) => s.spareAt.toFixed(0)).join(', ')} ms)`);
  };
  breakdown('Run App', runAppSteps);
  breakdown('Run App paced', pacedSteps);
  breakdown('switch', switchSteps);
  const each = (steps, pick) => steps.map((s) => pick(s).toFixed(0)).join(', ');
  const compiles = (steps) => steps.map((s) => (s.compiled === null ? '-' : `${s.compileAsked.toFixed(0)}..${s.compiled.toFixed(0)}`)).join(', ');
  if (runAppSteps.some((s) => s.compiled !== null)) {
    console.log(`  the workbench's compile, asked..answered in order (ms from the click): Run App ${compiles(runAppSteps)}; paced ${compiles(pacedSteps)}`);
  }
  const waits = (steps) => steps.map((s) => `${(s.frame - s.effect).toFixed(0)} (${s.frameWaitBusy.toFixed(0)})`).join(', ');
  console.log(`  code evaluated in order (ms after the click): Run App ${each(runAppSteps, (s) => s.evaluated)}; paced ${each(pacedSteps, (s) => s.evaluated)}; switch ${each(switchSteps, (s) => s.evaluated)}`);
  console.log(`  effect to animation frame in order, ms (main thread busy): Run App ${waits(runAppSteps)}; paced ${waits(pacedSteps)}; switch ${waits(switchSteps)}`);
  const first = runAppSteps[0];
  if (first) {
    const page = first.pageAddedAt === null ? (first.spareAt === null ? 'none seen' : `added ${first.spareAt.toFixed(0)} ms after the click`) : `added ${(-first.pageAddedAt).toFixed(0)} ms before the click`;
    console.log(`  first Run App after the start: its frame page ${page}`);
  }
  if (memory.length > 0) {
    const series = (key) => memory.map((m) => m[key].toFixed(0)).join(', ');
    console.log(`memory after each of ${SWITCHES} switches${SMALL_HEAP ? ' (script heap sized for 512 MiB)' : ''}, private to each process (MiB): ${series('private')}`);
    console.log(`  the workbench page's web process: ${series('page')}`);
    const counts = [...new Set(memory.map((m) => m.webProcesses))].join(' or ');
    if (memory.some((m) => m.webProcesses > 1)) console.log(`  web processes ${counts}; those after the first: ${series('otherWeb')}`);
    else console.log(`  (web processes: ${counts})`);
    console.log(`  the shell: ${series('shell')}; network and other helpers: ${series('helpers')}`);
    console.log(`  proportional set size of them all: ${series('pss')}`);
    if (collectedMs === undefined) console.log('  before them the bare frame was removed (no forced collection with the small heap)');
    else if (collectedMs === null) console.log('  before them no full collection of the page came within 30 s');
    else console.log(`  before them the bare frame was removed and the page's heap fully collected (${collectedMs.toFixed(0)} ms)`);
    const measured = SWITCHES - MEMORY_WARM_UP;
    if (measured >= 20) {
      // Every switch leaves a frame page's whole heap to the collector, and the samples rise
      // and fall by hundreds of MiB over 20-40 switches as it runs: the floor of a stretch that
      // spans such a cycle (its lowest sample, after a collection) is what a leak would raise.
      const half = Math.floor(measured / 2);
      const floor = (values) => Math.min(...values);
      const median = (values) => stats(values).median;
      const growth = (key) => {
        const values = memory.map((m) => m[key]).slice(MEMORY_WARM_UP);
        const [early, late] = [values.slice(0, half), values.slice(-half)];
        const perSwitch = (pick) => ((pick(late) - pick(early)) / (values.length - half)).toFixed(2);
        return `floor ${floor(early).toFixed(0)} -> ${floor(late).toFixed(0)} MiB (${perSwitch(floor)} per switch), median ${median(early).toFixed(0)} -> ${median(late).toFixed(0)} MiB (${perSwitch(median)} per switch)`;
      };
      const halves = `switches ${MEMORY_WARM_UP + 1}-${MEMORY_WARM_UP + half} to ${SWITCHES - half + 1}-${SWITCHES}`;
      console.log(`  from ${halves}: workbench page ${growth('page')}; shell ${growth('shell')}`);
      console.log(`memory growth after the first ${MEMORY_WARM_UP} switches, private memory of all processes: ${growth('private')} (goal: flat)`);
    }
  }
} finally {
  await program.close();
  sandbox.remove();
}
