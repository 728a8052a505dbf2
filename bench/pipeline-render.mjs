// Benchmark: the component pipeline in the real canvas frame page, in headless Chromium.
//
//   node bench/pipeline-render.mjs [--runs 20]
//
// Figures (median and 90th percentile, milliseconds):
// - compiler load: appending the local babel.min.js to a blank page of the canvas origin until it
//   has run (fetch + parse + evaluate), in a fresh page each time;
// - frame warm-up: frame page load until React, the compiler and the chart/icon libraries are in
//   place (what the frame starts right after `ready`);
// - first render: host posts `render` of a 200-line component never rendered before (so the
//   compiler runs) until the host receives `rendered`, frame already warm;
// - re-render: the same code under another storage key (compiled output cached);
// - ... to the committed DOM: the same renders until the component's elements are in the frame
//   (the frame posts `rendered` before React commits);
// - bare: inside the frame, Babel.transform + evaluation + a synchronous mount (flushSync) of the
//   same code, without the pipeline (no module resolution, report or messages).
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { arg, repo } from './lib/cli.mjs';
import { BARE_RENDER, HOST_SCRIPT, MOUNT_OBSERVER, component, pairMounts, printRenderReport } from './lib/dashboard.mjs';

const RUNS = Number(arg('--runs', '20'));

// ---- set-up --------------------------------------------------------------------------------------

const CONTENT_TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css' };

function serve(root, routes = {}) {
  const server = http.createServer(async (req, res) => {
    const pathname = new URL(req.url, 'http://x').pathname;
    const headers = { 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'no-store' };
    if (routes[pathname]) {
      res.writeHead(200, { ...headers, 'Content-Type': 'text/html' });
      return res.end(routes[pathname]);
    }
    try {
      const body = await fs.readFile(path.join(root, path.normalize(pathname)));
      res.writeHead(200, { ...headers, 'Content-Type': CONTENT_TYPES[path.extname(pathname)] ?? 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404, headers);
      res.end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, origin: `http://127.0.0.1:${server.address().port}` })));
}

const HOST_HTML = `<!doctype html><html><body><iframe id="canvas-iframe" style="width:1000px;height:900px;border:0"></iframe>
<script>(${HOST_SCRIPT})(document.getElementById('canvas-iframe'));
  window.__loadStart = performance.now();
  document.getElementById('canvas-iframe').src = new URLSearchParams(location.search).get('frame');
</script></body></html>`;


const dist = await fs.mkdtemp(path.join(os.tmpdir(), 'quillo-bench-pipeline-'));
const scripts = path.join(repo, 'workbench/web/scripts');
const app = await serve(dist, { '/bench/host.html': HOST_HTML });
const canvas = await serve(dist, { '/canvas-runtime/blank.html': '<!doctype html><html><head></head><body></body></html>' });
// Built for these origins: the frame page runs only on the canvas origin under the app origin.
const env = { ...process.env, VITE_CANVAS_ORIGIN: canvas.origin, VITE_WORKBENCH_ORIGIN: app.origin };
execFileSync(process.execPath, [path.join(scripts, 'build-frame.mjs'), '--outDir', dist], { stdio: 'inherit', env });
execFileSync(process.execPath, [path.join(scripts, 'build-vendor.mjs'), '--outDir', dist], { stdio: 'inherit', env });
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-sync'],
});

try {
  // Compiler load.
  const compilerLoads = [];
  for (let i = 0; i < Math.min(RUNS, 10); i++) {
    const page = await browser.newPage();
    await page.goto(`${canvas.origin}/canvas-runtime/blank.html`);
    compilerLoads.push(await page.evaluate(() => new Promise((resolve, reject) => {
      const start = performance.now();
      const script = document.createElement('script');
      script.src = './vendor/babel.min.js';
      script.onload = () => resolve(performance.now() - start);
      script.onerror = reject;
      document.head.appendChild(script);
    })));
    await page.close();
  }

  // Frame warm-up, then renders.
  const page = await browser.newPage();
  const frameUrl = `${canvas.origin}/canvas-runtime/index.html`;
  await page.goto(`${app.origin}/bench/host.html?frame=${encodeURIComponent(frameUrl)}`);
  const frame = await (async () => {
    for (;;) {
      const f = page.frames().find((x) => x.url().startsWith(canvas.origin));
      if (f) return f;
      await page.waitForTimeout(10);
    }
  })();
  await frame.waitForFunction(() => window.Babel && window.Recharts && window.LucideReact && window.ReactDOM, null, { polling: 5, timeout: 60_000 });
  const warmUp = await page.evaluate(() => performance.now() - window.__loadStart);

  await frame.evaluate(`(${MOUNT_OBSERVER})()`);
  const first = [];
  const again = [];
  const bare = [];
  const settle = () => page.waitForTimeout(300);
  // Interleaved, each after a pause, so neither side runs on a hotter engine than the other.
  for (let i = 0; i < RUNS; i++) {
    const code = component(i);
    first.push(await page.evaluate(([c, k]) => window.__renderTimed(c, k), [code, `first-${i}`]));
    await settle();
    again.push(await page.evaluate(([c, k]) => window.__renderTimed(c, k), [code, `again-${i}`]));
    await settle();
    bare.push(await frame.evaluate(`(${BARE_RENDER})(${JSON.stringify(component(1000 + i))})`));
    await settle();
  }
  const mounted = pairMounts(await page.evaluate(() => window.__posts), await frame.evaluate(() => window.__mounts));
  printRenderReport(`Chromium ${browser.version()}, ${os.cpus().length} cores, ${RUNS} runs`, { compilerLoad: 'babel.min.js, fresh page', warmUp: 'page load' }, {
    compilerLoads,
    warmUp,
    first,
    again,
    mounted,
    bare,
  });
} finally {
  await browser.close();
  app.server.close();
  canvas.server.close();
  await fs.rm(dist, { recursive: true, force: true });
}
