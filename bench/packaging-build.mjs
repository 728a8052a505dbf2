// A full packaging build of a typical canvas (PNG icon) in the real workbench, side by side with
// makensis run alone on the same staged script. Runs are interleaved; medians are compared.
// The build's own time is split by its log entries: staging (page API round trips), the two
// rcedit steps, makensis under the runner, and verification.
// Run under X: xvfb-run -a node bench/packaging-build.mjs [--runs N] [--build <build dir>]
import { execFile, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { remote } from 'webdriverio';
import { arg, useBuildDir } from './lib/cli.mjs';
import { freePort, median, packagingUnderTest } from './lib/packaging.mjs';

const buildDir = useBuildDir();
const runs = Number(arg('--runs')) || 7;
const run = promisify(execFile);

// A 64 x 64 PNG, the size of a typical app icon.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAEAAAABACAYAAACqaXHeAAAAZklEQVR42u3QQREAAAQAMHG89Q+gFTmcPVZg0ZXzWQgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAH3LYmTEf+X5yMOAAAAAElFTkSuQmCC',
  'base64',
);

const CANVAS_CODE = `import React, { useState } from 'react';\n${Array.from({ length: 150 }, (_, i) => `// line ${i}`).join('\n')}\nexport default function App() {\n  const [n, setN] = useState(0);\n  return <button onClick={() => setN(n + 1)}>{n}</button>;\n}\n`;

const script = await packagingUnderTest();

const root = mkdtempSync(path.join(os.tmpdir(), 'quillo-bench-pkg-'));
const env = {
  HOME: path.join(root, 'home'),
  XDG_CACHE_HOME: path.join(root, 'home', '.cache'),
  XDG_RUNTIME_DIR: path.join(root, 'run'),
};
for (const d of Object.values(env)) mkdirSync(d, { recursive: true, mode: 0o700 });
const icon = path.join(env.HOME, 'icon.png');
writeFileSync(icon, PNG);
const port = await freePort();
const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env: { ...process.env, ...env, QUILLO_AUTOMATION: '1' }, stdio: 'ignore' });
try {
  const browser = await remote({
    hostname: '127.0.0.1', port, logLevel: 'error', connectionRetryCount: 20,
    capabilities: { 'webkitgtk:browserOptions': { binary: path.join(buildDir, 'workbench', 'quillo'), args: [] } },
  });
  await browser.execute(script);
  const canvas = { id: '1', name: 'Budget Tracker.jsx', code: CANVAS_CODE, packaging: { appName: 'Budget Tracker', windowTitle: 'Budget Tracker', bundleId: 'com.example.budget', iconPath: icon } };
  const full = [];
  const alone = [];
  const parts = { staging: [], rcedit: [], makensis: [], verify: [] };
  for (let i = 0; i < runs + 1; i++) {
    const r = await browser.executeAsync(`const done = arguments[arguments.length - 1];
      const marks = {}; const t0 = performance.now();
      window.__packagingUnderTest.runBuild(arguments[0], { onProgress: (e) => {
        const t = performance.now() - t0;
        if (e.line.startsWith('Package dir')) marks.staged = t;
        else if (e.line === 'Running rcedit.exe') marks.rcedit ??= t;
        else if (e.line === 'Running makensis.exe') marks.makensis = t;
        else if (e.line === 'Verifying installer...') marks.verify = t;
      } }).then((res) => done({ ok: true, total: performance.now() - t0, marks, res }), (e) => done({ ok: false, error: String(e) }));`, canvas);
    if (!r.ok) throw new Error(r.error);
    const t = performance.now();
    await run('makensis', ['-V2', path.join(r.res.buildDir, 'installer.nsi')]);
    const makensisAlone = performance.now() - t;
    rmSync(r.res.buildDir, { recursive: true, force: true });
    if (i === 0) continue; // warm-up: first bridge calls, disk caches
    full.push(r.total);
    alone.push(makensisAlone);
    parts.staging.push(r.marks.staged);
    parts.rcedit.push(r.marks.makensis - r.marks.rcedit);
    parts.makensis.push(r.marks.verify - r.marks.makensis);
    parts.verify.push(r.total - r.marks.verify);
  }
  await browser.deleteSession().catch(() => {});
  const f = median(full);
  const a = median(alone);
  console.log(`packaging build (PNG icon) ${f.toFixed(0)} ms median over ${runs} runs; makensis alone ${a.toFixed(0)} ms`);
  console.log(`ratio full / makensis alone: ${(f / a).toFixed(3)} (goal: at most 1.05)`);
  for (const [name, xs] of Object.entries(parts)) console.log(`  ${name.padEnd(9)} ${median(xs).toFixed(1)} ms median`);
} finally {
  driver.kill('SIGTERM');
  rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
}
