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
// - bare: inside the frame, Babel.transform + evaluation + a synchronous mount (flushSync) of the
//   same code, without the pipeline (no module resolution, report or messages).
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const RUNS = Number(arg('--runs', '20'));

// ---- the 200-line component ---------------------------------------------------------------------

function component(variant) {
  const rows = Array.from({ length: 24 }, (_, i) => `  { id: ${i}, name: 'Item ${i}', value: ${(i * 37) % 100}, trend: ${i % 3 - 1} },`);
  const helpers = Array.from({ length: 12 }, (_, i) => `function format${i}(value: number): string {
  return value.toFixed(${i % 3}) + ' units';
}`);
  return `// variant ${variant}
import React, { useMemo, useState } from 'react';
import { LineChart, Line, XAxis, YAxis, Tooltip, CartesianGrid } from 'recharts';
import { TrendingUp, TrendingDown, Minus, Search } from 'lucide-react';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardHeader, CardTitle } from '@/components/ui/card';
import { Input } from '@/components/ui/input';
import { cn } from '@/lib/utils';

interface Row {
  id: number;
  name: string;
  value: number;
  trend: number;
}

type SortKey = 'name' | 'value';

const ROWS: Row[] = [
${rows.join('\n')}
];

${helpers.join('\n\n')}

function TrendIcon({ trend }: { trend: number }) {
  if (trend > 0) return <TrendingUp className="h-4 w-4 text-green-600" />;
  if (trend < 0) return <TrendingDown className="h-4 w-4 text-red-600" />;
  return <Minus className="h-4 w-4 text-slate-400" />;
}

function Stat({ label, value, hint }: { label: string; value: string; hint?: string }) {
  return (
    <Card className="p-4">
      <CardHeader>
        <CardTitle className="text-sm text-muted-foreground">{label}</CardTitle>
      </CardHeader>
      <CardContent>
        <div className="text-2xl font-bold">{value}</div>
        {hint ? <p className="text-xs text-muted-foreground">{hint}</p> : null}
      </CardContent>
    </Card>
  );
}

function Table({ rows, onPick, picked }: { rows: Row[]; onPick: (id: number) => void; picked: number | null }) {
  return (
    <table className="w-full text-sm">
      <thead>
        <tr className="border-b">
          <th className="text-left p-2">Name</th>
          <th className="text-right p-2">Value</th>
          <th className="p-2">Trend</th>
        </tr>
      </thead>
      <tbody>
        {rows.map((row) => (
          <tr
            key={row.id}
            className={cn('border-b cursor-pointer', { 'bg-slate-100': picked === row.id })}
            onClick={() => onPick(row.id)}
          >
            <td className="p-2">{row.name}</td>
            <td className="p-2 text-right">{format1(row.value)}</td>
            <td className="p-2 flex justify-center"><TrendIcon trend={row.trend} /></td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function Chart({ rows }: { rows: Row[] }) {
  const data = rows.map((row) => ({ name: row.name, value: row.value }));
  return (
    <LineChart width={600} height={240} data={data}>
      <CartesianGrid strokeDasharray="3 3" />
      <XAxis dataKey="name" />
      <YAxis />
      <Tooltip />
      <Line type="monotone" dataKey="value" stroke="#ae3027" />
    </LineChart>
  );
}

export default function Dashboard() {
  const [query, setQuery] = useState<string>('');
  const [sortKey, setSortKey] = useState<SortKey>('value');
  const [picked, setPicked] = useState<number | null>(null);

  const rows = useMemo(() => {
    const filtered = ROWS.filter((row) => row.name.toLowerCase().includes(query.toLowerCase()));
    return [...filtered].sort((a, b) =>
      sortKey === 'name' ? a.name.localeCompare(b.name) : b.value - a.value,
    );
  }, [query, sortKey]);

  const total = rows.reduce((sum, row) => sum + row.value, 0);
  const average = rows.length ? total / rows.length : 0;
  const rising = rows.filter((row) => row.trend > 0).length;

  return (
    <div id="bench-dashboard" className="p-6 space-y-6 bg-background text-foreground">
      <header className="flex items-center justify-between">
        <h1 className="text-xl font-semibold">Dashboard</h1>
        <div className="flex gap-2">
          <Button variant="outline" onClick={() => setSortKey('name')}>By name</Button>
          <Button onClick={() => setSortKey('value')}>By value</Button>
        </div>
      </header>
      <div className="grid grid-cols-3 gap-4">
        <Stat label="Total" value={format0(total)} />
        <Stat label="Average" value={format2(average)} hint="per item" />
        <Stat label="Rising" value={String(rising)} hint={rows.length + ' shown'} />
      </div>
      <div className="flex items-center gap-2">
        <Search className="h-4 w-4" />
        <Input value={query} onChange={(e: any) => setQuery(e.target.value)} placeholder="Filter" />
      </div>
      <Chart rows={rows} />
      <Table rows={rows} onPick={setPicked} picked={picked} />
    </div>
  );
}
`;
}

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
<script>
  window.__waiters = [];
  const frame = document.getElementById('canvas-iframe');
  window.addEventListener('message', (e) => {
    if (e.source !== frame.contentWindow) return;
    const now = performance.now();
    for (const w of window.__waiters.splice(0)) w(e.data, now);
  });
  window.__renderTimed = (code, storageKey) => new Promise((resolve, reject) => {
    const start = performance.now();
    const wait = (data, now) => {
      if (data.type === 'rendered') resolve(now - start);
      else if (data.type === 'error') reject(new Error(data.message));
      else window.__waiters.push(wait);
    };
    window.__waiters.push(wait);
    frame.contentWindow.postMessage({ type: 'render', code, kind: 'component', storageKey }, '*');
  });
  window.__loadStart = performance.now();
  frame.src = new URLSearchParams(location.search).get('frame');
</script></body></html>`;

const stats = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p90: at(0.9) };
};
const fmt = (s) => `median ${s.median.toFixed(1)} ms, p90 ${s.p90.toFixed(1)} ms`;

const dist = await fs.mkdtemp(path.join(os.tmpdir(), 'quillo-bench-pipeline-'));
const scripts = path.join(repo, 'workbench/web/scripts');
execFileSync(process.execPath, [path.join(scripts, 'build-frame.mjs'), '--outDir', dist], { stdio: 'inherit' });
execFileSync(process.execPath, [path.join(scripts, 'build-vendor.mjs'), '--outDir', dist], { stdio: 'inherit' });

const app = await serve(dist, { '/bench/host.html': HOST_HTML });
const canvas = await serve(dist, { '/canvas-runtime/blank.html': '<!doctype html><html><head></head><body></body></html>' });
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

  const first = [];
  const again = [];
  for (let i = 0; i < RUNS; i++) {
    const code = component(i);
    first.push(await page.evaluate(([c, k]) => window.__renderTimed(c, k), [code, `first-${i}`]));
    again.push(await page.evaluate(([c, k]) => window.__renderTimed(c, k), [code, `again-${i}`]));
  }
  await frame.locator('#bench-dashboard').waitFor();

  const bare = [];
  for (let i = 0; i < RUNS; i++) {
    bare.push(await frame.evaluate((code) => {
      const start = performance.now();
      const out = window.Babel.transform(code, {
        presets: ['react', 'env', ['typescript', { isTSX: true, allExtensions: true, allowDeclareFields: true }]],
        parserOpts: { allowReturnOutsideFunction: true },
        sourceType: 'unambiguous',
        filename: 'canvas.tsx',
      }).code;
      const shim = new Proxy({}, { get: (_t, k) => (k === '__esModule' ? true : (p) => window.React.createElement('div', p, p.children)) });
      const libs = { react: window.React, recharts: window.Recharts, 'lucide-react': window.LucideReact, '@/lib/utils': { __esModule: true, cn: (...a) => a.filter((x) => typeof x === 'string').join(' ') } };
      const module = { exports: {} };
      new Function('exports', 'require', 'module', 'React', out)(module.exports, (n) => libs[n] ?? shim, module, window.React);
      const host = document.createElement('div');
      document.body.appendChild(host);
      const root = window.ReactDOM.createRoot(host);
      window.ReactDOM.flushSync(() => root.render(window.React.createElement(module.exports.default)));
      const elapsed = performance.now() - start;
      root.unmount();
      host.remove();
      return elapsed;
    }, component(1000 + i)));
  }

  const firstStats = stats(first);
  const againStats = stats(again);
  const bareStats = stats(bare);
  console.log(`Chromium ${browser.version()}, ${os.cpus().length} cores, ${RUNS} runs`);
  console.log(`compiler load (babel.min.js, fresh page): ${fmt(stats(compilerLoads))}`);
  console.log(`frame warm-up (page load -> React, compiler, chart/icon libraries ready): ${warmUp.toFixed(0)} ms`);
  console.log(`first render of a 200-line component (render -> rendered): ${fmt(firstStats)}`);
  console.log(`re-render, same code, other storage key: ${fmt(againStats)}`);
  console.log(`bare transform + evaluate + synchronous mount: ${fmt(bareStats)}`);
  console.log(`ratios (median): first/bare ${(firstStats.median / bareStats.median).toFixed(2)}, re-render/bare ${(againStats.median / bareStats.median).toFixed(2)}`);
} finally {
  await browser.close();
  app.server.close();
  canvas.server.close();
  await fs.rm(dist, { recursive: true, force: true });
}
