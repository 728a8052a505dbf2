// Cold start to first paint of the workbench and of a packaged app (the runtime beside a
// manifest with a component canvas), side by side with a hello page on the same shell.
// Each run starts the program under WebKitWebDriver in a fresh home; the start is the
// process's own start time (/proc), the end the page's first paint (Paint Timing, else the
// first animation frame after load). Run under X: xvfb-run -a node bench/startup.mjs [--runs N]
import { spawn } from 'node:child_process';
import { copyFileSync, mkdtempSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { remote } from 'webdriverio';

const buildDir = process.env.QUILLO_BUILD_DIR ?? path.resolve('build');
const runs = Number(process.argv[process.argv.indexOf('--runs') + 1]) || 9;
const only = process.env.BENCH_ONLY;
// A packaged app: the runtime copied beside its manifest, as an installer leaves it.
const appDir = mkdtempSync(path.join(os.tmpdir(), 'quillo-bench-app-'));
const appBinary = path.join(appDir, 'Bench App');
copyFileSync(path.join(buildDir, 'runtime', 'quillo_runtime'), appBinary);
writeFileSync(path.join(appDir, 'manifest.json'), JSON.stringify({
  appName: 'Bench App',
  bundleId: 'bench.startup.app',
  canvasCode: 'export default function App() { return <main className="p-6"><h1 className="text-2xl font-bold">Hello</h1></main>; }',
}));
process.on('exit', () => rmSync(appDir, { recursive: true, force: true }));

const programs = {
  workbench: path.join(buildDir, 'workbench', 'quillo'),
  app: appBinary,
  hello: path.join(buildDir, 'bench', 'bench_hello_shell'),
};

const ticks = 100; // USER_HZ on Linux
const bootTime = Number(/btime (\d+)/.exec(readFileSync('/proc/stat', 'utf8'))[1]) * 1000;

function processStartMs(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return bootTime + (Number(fields[19]) * 1000) / ticks;
}

// The program WebKitWebDriver started: its child with the program's name.
function childPid(parentPid, name) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid === parentPid && stat.includes(`(${name.slice(0, 15)})`)) return Number(entry);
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

async function once(binary) {
  const root = mkdtempSync(path.join(os.tmpdir(), 'quillo-bench-'));
  const dirs = { HOME: path.join(root, 'home'), XDG_RUNTIME_DIR: path.join(root, 'run') };
  for (const d of Object.values(dirs)) mkdirSync(d, { recursive: true, mode: 0o700 });
  // Without an accessibility bus or a settings daemon to find, GTK's start-up waits (about 2 s)
  // would hide the page's own cost on both sides.
  const env = { ...dirs, NO_AT_BRIDGE: '1', GSETTINGS_BACKEND: 'memory' };
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env: { ...process.env, ...env, QUILLO_AUTOMATION: '1' }, stdio: 'ignore' });
  try {
    const browser = await remote({
      hostname: '127.0.0.1', port, logLevel: 'error', connectionRetryCount: 20,
      capabilities: { 'webkitgtk:browserOptions': { binary, args: [] } },
    });
    const pid = childPid(driver.pid, path.basename(binary));
    const paint = await browser.executeAsync(`const done = arguments[0];
      const fromEntries = () => { const e = performance.getEntriesByType('paint')[0]; return e ? performance.timeOrigin + e.startTime : null; };
      const ready = () => { const t = fromEntries(); if (t) return done(t); requestAnimationFrame((ts) => done(performance.timeOrigin + ts)); };
      document.readyState === 'complete' ? ready() : addEventListener('load', ready);`);
    const start = pid ? processStartMs(pid) : NaN;
    await browser.deleteSession().catch(() => {});
    return paint - start;
  } finally {
    driver.kill('SIGTERM');
    rmSync(root, { recursive: true, force: true });
  }
}

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const median = s[Math.floor(s.length / 2)];
  return { median, min: s[0], max: s[s.length - 1] };
};

if (only) for (const k of Object.keys(programs)) if (!only.split(',').includes(k)) delete programs[k];
const results = {};
for (let i = 0; i < runs; i++) {
  for (const [name, binary] of Object.entries(programs)) (results[name] ??= []).push(await once(binary));
}
for (const [name, xs] of Object.entries(results)) {
  const { median, min, max } = stats(xs);
  console.log(`${name.padEnd(10)} first paint ${median.toFixed(0)} ms median (${min.toFixed(0)}-${max.toFixed(0)} ms over ${xs.length} runs)`);
}
for (const name of ['workbench', 'app']) {
  if (results[name] && results.hello) console.log(`ratio ${name} / hello: ${(stats(results[name]).median / stats(results.hello).median).toFixed(2)}`);
}
