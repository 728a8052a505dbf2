// Build output in the real workbench: a packaging step (a stand-in `makensis` on PATH, run by
// package_canvas through our makensis.exe launcher) prints 200,000 lines while the page
// counts what its listener receives and a probe in the page measures its longest task.
//   raw:   one build_progress listener and the page-API call package_canvas, nothing else
//   build: the workbench's installer build (build log, log lines state), as the panel runs it
// Each round reports lines received (all of them, in order, before the answer), lines per
// second from the call to its answer, and the longest gap between the probe's turns (the
// longest task the page ran: a setTimeout(0) chain; also the longest gap between frames).
// The machine may be shared: each round also gives the web process main thread's time on a CPU
// and its time waiting for one (the scheduler's own figures), so a long task that was only the
// page waiting its turn shows as such.
// Run under X: xvfb-run -a node bench/build-runner.mjs [--runs N] [--lines N] [--only raw|build] [--build <build dir>]
import { spawn, spawnSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { remote } from 'webdriverio';
import { arg, useBuildDir } from './lib/cli.mjs';
import { freePort, median, packagingUnderTest } from './lib/packaging.mjs';
import { readStat } from './lib/procStat.mjs';
import { spareFrameAppears, spareFrameWarm } from './lib/spareFrame.mjs';

const buildDir = useBuildDir();
const runs = Number(arg('--runs', 3));
const lines = Number(arg('--lines', 200000));
const only = arg('--only', null);
// A scenario that has not answered by then is reported as such (the figure is then a bound).
const ROUND_TIMEOUT_MS = 100_000;

const script = await packagingUnderTest();

const root = mkdtempSync(path.join(os.tmpdir(), 'quillo-bench-lines-'));
const env = {
  HOME: path.join(root, 'home'),
  XDG_DATA_HOME: path.join(root, 'home', '.local', 'share'),
  XDG_CACHE_HOME: path.join(root, 'home', '.cache'),
  XDG_CONFIG_HOME: path.join(root, 'home', '.config'),
  XDG_RUNTIME_DIR: path.join(root, 'run'),
};
for (const d of Object.values(env)) mkdirSync(d, { recursive: true, mode: 0o700 });
// The step: the lines 1 ... N, then the installer that the staged script names, so the build
// succeeds as a real one does.
const bin = path.join(root, 'bin');
mkdirSync(bin);
writeFileSync(
  path.join(bin, 'makensis'),
  `#!/bin/sh\nfor a; do nsi=$a; done\nseq 1 ${lines}\nout=$(sed -n 's/^OutFile "\\(.*\\)"\\r*$/\\1/p' "$nsi")\n: > "$out"\n`,
);
chmodSync(path.join(bin, 'makensis'), 0o755);

// The same program with its output drained through a pipe, for scale.
function runAlone() {
  const t = performance.now();
  const r = spawnSync('seq', ['1', String(lines)], { maxBuffer: 1 << 30 });
  if (r.status !== 0) throw new Error('seq failed');
  return performance.now() - t;
}

// The scheduler's time on a CPU and waiting for one, in ms, summed over the main threads of the
// web processes under `root` (the page's; Linux only, else zeros).
function webProcessSchedule(root) {
  const parents = new Map();
  const names = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const { comm, fields } = readStat(`/proc/${entry}/stat`);
      names.set(Number(entry), comm);
      parents.set(Number(entry), Number(fields[1]));
    } catch {
      // ended meanwhile
    }
  }
  const under = (pid) => {
    for (let p = parents.get(pid); p !== undefined && p > 1; p = parents.get(p)) if (p === root) return true;
    return false;
  };
  let run = 0, wait = 0;
  for (const [pid, name] of names) {
    if (!name.startsWith('WebKitWebProces') || !under(pid)) continue;
    try {
      const [r, w] = readFileSync(`/proc/${pid}/schedstat`, 'utf8').split(' ').map(Number);
      run += r / 1e6;
      wait += w / 1e6;
    } catch {
      // ended meanwhile
    }
  }
  return { run, wait };
}

// Page side: the probe, the order check and the figures of one round.
const ROUND = `const done = arguments[arguments.length - 1];
  const [scenario, canvas, expected] = arguments;
  const api = window.__packagingUnderTest;
  let received = 0, inOrder = true, answeredAfterLast = false;
  const onLine = (e) => {
    if (e.stream !== 'stdout') return;
    if (e.line !== String(received + 1)) inOrder = false;
    received++;
  };
  let probing = true, longestTask = 0, longestFrame = 0, tasksOver50 = 0;
  let lastTick, lastFrame;
  const tick = () => {
    const t = performance.now();
    longestTask = Math.max(longestTask, t - lastTick);
    if (t - lastTick > 50) tasksOver50++;
    lastTick = t;
    if (probing) setTimeout(tick, 0);
  };
  const frame = (t) => {
    longestFrame = Math.max(longestFrame, t - lastFrame);
    lastFrame = t;
    if (probing) requestAnimationFrame(frame);
  };
  // From the call on: the staging awaited before it is no task of the page.
  const startProbe = () => {
    lastTick = lastFrame = t0 = performance.now();
    setTimeout(tick, 0);
    requestAnimationFrame(frame);
  };
  const finish = (error) => {
    probing = false;
    done({ error, received, inOrder, answeredAfterLast, ms: performance.now() - t0, longestTask, tasksOver50, longestFrame });
  };
  let t0;
  (async () => {
    if (scenario === 'raw') {
      const staged = await api.stagePackage(canvas);
      const unlisten = await window.__QUILLO__.listen('build_progress', (e) => onLine(e.payload));
      startProbe();
      await window.__QUILLO__.invoke('package_canvas', { steps: staged.steps, installerPath: staged.installerPath });
      answeredAfterLast = received === expected;
      unlisten();
    } else {
      const state = api.createInstallerBuild({
        runBuild: (c, o) => api.runBuild(c, { ...o, onProgress: (e) => { onLine(e); o.onProgress(e); } }),
      });
      startProbe();
      await state.startBuild(canvas);
      const s = state.getState();
      if (s.error) throw new Error(s.error);
      answeredAfterLast = received === expected && s.logLines.length === 500;
    }
  })().then(() => finish(null), (e) => finish(String(e && e.message || e)));`;

const port = await freePort();
const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
  env: { ...process.env, ...env, PATH: `${bin}:${process.env.PATH}`, QUILLO_AUTOMATION: '1', QUILLO_TEST_UNRESPONSIVE_MS: '600000' },
  stdio: 'ignore',
});
try {
  const browser = await remote({
    hostname: '127.0.0.1', port, logLevel: 'error', connectionRetryCount: 20,
    capabilities: { 'webkitgtk:browserOptions': { binary: path.join(buildDir, 'workbench', 'quillo'), args: [] } },
  });
  await browser.setTimeout({ script: ROUND_TIMEOUT_MS });
  await browser.execute(script);
  const canvas = { id: '1', name: 'Lines.jsx', code: 'export default () => <p>lines</p>;', packaging: { appName: 'Lines', windowTitle: 'Lines', bundleId: 'com.example.lines', iconPath: null } };
  // The page's own start runs long tasks of its own: measure once the spare canvas frame page
  // has warmed up (its libraries ran in tasks of up to 590 ms, after the page had already been
  // quiet for a second, and fell into the first round) and the page has been quiet for a second.
  if (await spareFrameAppears(browser, 10_000)) await browser.waitUntil(() => spareFrameWarm(browser), { timeout: 60_000, interval: 100 });
  await browser.executeAsync(`const done = arguments[0];
    let last = performance.now(), quietSince = last;
    const tick = () => {
      const t = performance.now();
      if (t - last > 50) quietSince = t;
      last = t;
      if (t - quietSince > 1000 || t > 60000) done(); else setTimeout(tick, 0);
    };
    setTimeout(tick, 0);`);
  const alone = [];
  for (let i = 0; i < runs; i++) alone.push(runAlone());
  console.log(`step printing ${lines} lines; seq alone, output drained: ${median(alone).toFixed(1)} ms median`);
  for (const scenario of ['raw', 'build']) {
    if (only && only !== scenario) continue;
    const rounds = [];
    let timedOut = false;
    for (let i = 0; i < runs; i++) {
      const before = webProcessSchedule(driver.pid);
      const r = await Promise.race([
        browser.executeAsync(ROUND, scenario, canvas, lines).catch(() => ({ timedOut: true })),
        new Promise((resolve) => setTimeout(() => resolve({ timedOut: true }), ROUND_TIMEOUT_MS)),
      ]);
      if (r.timedOut) {
        console.log(`${scenario}: no answer within ${ROUND_TIMEOUT_MS / 1000} s`);
        timedOut = true;
        break;
      }
      if (r.error) throw new Error(`${scenario}: ${r.error}`);
      const after = webProcessSchedule(driver.pid);
      r.cpu = after.run - before.run;
      r.waited = after.wait - before.wait;
      rounds.push(r);
      console.log(`  ${scenario} round ${i + 1}: ${r.received} lines${r.inOrder ? ' in order' : ' OUT OF ORDER'}, ${r.ms.toFixed(0)} ms to the answer, longest task ${r.longestTask.toFixed(1)} ms (${r.tasksOver50} over 50 ms), longest frame gap ${r.longestFrame.toFixed(1)} ms; page main thread ${r.cpu.toFixed(0)} ms on a CPU, ${r.waited.toFixed(0)} ms waiting for one`);
    }
    if (timedOut) {
      // The page may still be busy with that round: the session is not used again.
      console.log(`${scenario}: every line delivered in order before the answer: NO, no answer (goal: yes)`);
      console.log(`${scenario}: longest page task unknown, the round did not end (goal: no task over 50 ms)`);
      break;
    }
    const complete = rounds.every((r) => r.inOrder && r.answeredAfterLast);
    const worstTask = Math.max(...rounds.map((r) => r.longestTask));
    const worstFrame = Math.max(...rounds.map((r) => r.longestFrame));
    const ms = median(rounds.map((r) => r.ms));
    const cpu = median(rounds.map((r) => r.cpu));
    const waited = median(rounds.map((r) => r.waited));
    console.log(`${scenario}: ${(lines / (ms / 1000)).toFixed(0)} lines/s received by the page (median ${ms.toFixed(0)} ms over ${rounds.length} rounds); longest frame gap ${worstFrame.toFixed(1)} ms`);
    console.log(`${scenario}: page main thread ${(cpu / (lines / 1000)).toFixed(2)} ms on a CPU per 1,000 lines (median ${cpu.toFixed(0)} ms a round; ${waited.toFixed(0)} ms a round waiting for a CPU)`);
    console.log(`${scenario}: every line delivered in order before the answer: ${complete ? 'yes' : 'NO'} (goal: yes)`);
    const over50 = rounds.map((r) => r.tasksOver50).join(', ');
    console.log(`${scenario}: longest page task ${worstTask.toFixed(1)} ms; tasks over 50 ms in each round: ${over50} (goal: no task over 50 ms)`);
  }
  await browser.deleteSession().catch(() => {});
} finally {
  driver.kill('SIGTERM');
  rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
}
