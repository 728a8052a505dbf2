// Benchmark: the component pipeline in the real web view (WebKitGTK): the built workbench, its
// canvas frame on quillo://canvas/ under the workbench page, driven through WebKitWebDriver.
// The same figures as bench/pipeline-render.mjs (times are taken inside the pages).
//
//   xvfb-run -a dbus-run-session -- node bench/pipeline-render-webview.mjs [--runs 20] [--build <build dir>]
import os from 'node:os';
import path from 'node:path';
import { arg, useBuildDir } from './lib/cli.mjs';
import { BARE_RENDER, HOST_SCRIPT, MOUNT_OBSERVER, component, pairMounts, printRenderReport } from './lib/dashboard.mjs';
import { importTs } from './lib/tsModule.mjs';

const RUNS = Number(arg('--runs', '20'));
useBuildDir();

const { inPage, makeSandbox, startProgram } = await importTs('tests/e2e/lib/session.ts', ['webdriverio']);

const sandbox = makeSandbox();
const program = await startProgram({ sandbox });
const { browser } = program;
try {
  await inPage(
    browser,
    `() => new Promise((resolve) => {
      const frame = document.createElement('iframe');
      frame.id = 'bench-frame';
      frame.style.cssText = 'position:fixed;left:0;top:0;width:1000px;height:900px;z-index:99999;background:white';
      (${HOST_SCRIPT})(frame);
      window.addEventListener('message', (e) => {
        if (e.source === frame.contentWindow && e.data && e.data.type === 'ready') resolve(null);
      });
      frame.src = 'quillo://canvas/canvas-runtime/index.html';
      document.body.appendChild(frame);
    })`,
  );

  // Inside the frame: wait for the warm-up, then time fresh loads of the compiler script.
  await browser.switchFrame(await browser.$('#bench-frame'));
  // Polled inside the frame, so the figure is in the frame's own clock (from its navigation).
  // A frame page under the workbench loads no compiler of its own (canvases reach it compiled);
  // these renders carry source, so the compiler is loaded here, as the frame would on demand.
  const warmUp = await inPage(
    browser,
    `() => new Promise((resolve, reject) => {
      const ready = () => resolve(performance.now());
      const withCompiler = () => {
        if (window.Babel) return ready();
        const script = document.createElement('script');
        script.src = './vendor/babel.min.js';
        script.onload = ready;
        script.onerror = () => reject(new Error('compiler load failed'));
        document.head.appendChild(script);
      };
      const check = () => (window.Recharts && window.LucideReact ? withCompiler() : setTimeout(check, 5));
      check();
    })`,
  );
  const compilerLoads = [];
  for (let i = 0; i < Math.min(RUNS, 10); i++) {
    compilerLoads.push(
      await inPage(
        browser,
        `() => new Promise((resolve, reject) => {
          const kept = window.Babel;
          delete window.Babel;
          const start = performance.now();
          const script = document.createElement('script');
          script.src = './vendor/babel.min.js';
          script.onload = () => { const t = performance.now() - start; window.Babel = kept; script.remove(); resolve(t); };
          script.onerror = () => { window.Babel = kept; reject(new Error('load failed')); };
          document.head.appendChild(script);
        })`,
      ),
    );
  }
  await inPage(browser, `() => (${MOUNT_OBSERVER})()`);
  await browser.switchFrame(null);

  const first = [];
  const again = [];
  const bare = [];
  const settle = () => browser.pause(300);
  // Interleaved, each after a pause, so neither side runs on a hotter engine than the other.
  for (let i = 0; i < RUNS; i++) {
    const code = component(i);
    first.push(await inPage(browser, `(c, k) => window.__renderTimed(c, k)`, code, `first-${i}`));
    await settle();
    again.push(await inPage(browser, `(c, k) => window.__renderTimed(c, k)`, code, `again-${i}`));
    await settle();
    await browser.switchFrame(await browser.$('#bench-frame'));
    bare.push(await inPage(browser, `(code) => (${BARE_RENDER})(code)`, component(1000 + i)));
    await browser.switchFrame(null);
    await settle();
  }
  const posts = await inPage(browser, `() => window.__posts`);
  await browser.switchFrame(await browser.$('#bench-frame'));
  const mounted = pairMounts(posts, await inPage(browser, `() => window.__mounts`));
  await browser.switchFrame(null);
  printRenderReport(`WebKitGTK web view (${path.join(process.env.QUILLO_BUILD_DIR, 'workbench/quillo')}), ${os.cpus().length} cores, ${RUNS} runs`, { compilerLoad: 'babel.min.js again in the warm frame', warmUp: 'frame navigation' }, {
    compilerLoads,
    warmUp,
    first,
    again,
    mounted,
    bare,
  });
} finally {
  await program.close();
  sandbox.remove();
}
