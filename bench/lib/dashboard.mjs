// The 200-line component the pipeline benchmarks render, and the bare transform + mount they
// compare it with (run inside a page that has React, ReactDOM, Babel and the libraries).
import { TRANSPILE_OPTIONS } from './transpileOptions.mjs';

export function component(variant) {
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


/**
 * Page source: installs `window.__renderTimed(code, storageKey)` on a host page for `frame`,
 * resolving with the milliseconds from posting `render` to receiving `rendered`.
 */
export const HOST_SCRIPT = `(frame) => {
  const waiters = [];
  window.addEventListener('message', (e) => {
    if (e.source !== frame.contentWindow) return;
    const now = performance.now();
    for (const w of waiters.splice(0)) w(e.data, now);
  });
  window.__renderTimed = (code, storageKey) => new Promise((resolve, reject) => {
    const start = performance.now();
    const wait = (data, now) => {
      if (data.type === 'rendered') resolve(now - start);
      else if (data.type === 'error') reject(new Error(data.message));
      else waiters.push(wait);
    };
    waiters.push(wait);
    window.__posts.push(performance.timeOrigin + performance.now());
    frame.contentWindow.postMessage({ type: 'render', code, kind: 'component', storageKey }, '*');
  });
  window.__posts = [];
}`;

/**
 * Page source, run in the frame: records (on the clock shared by both pages) every time a new
 * dashboard element is mounted, so each render's time to the committed DOM can be paired with
 * its post. The frame posts \`rendered\` before React commits, so this is the figure a user sees.
 */
export const MOUNT_OBSERVER = `() => {
  window.__mounts = [];
  new MutationObserver((records) => {
    for (const r of records) for (const n of r.addedNodes) {
      if (n.nodeType === 1 && (n.id === 'bench-dashboard' || n.querySelector('#bench-dashboard'))) {
        window.__mounts.push(performance.timeOrigin + performance.now());
      }
    }
  }).observe(document.getElementById('root'), { childList: true, subtree: true });
}`;

/** For each post, milliseconds to the first mount after it. */
export function pairMounts(posts, mounts) {
  return posts.map((post) => {
    const mount = mounts.find((m) => m >= post);
    return mount === undefined ? NaN : mount - post;
  });
}

/**
 * Page source, run inside the warm frame: Babel.transform (with the pipeline's own options, so a
 * ratio to it is the cost of everything but the compile) + evaluation + a synchronous mount of
 * `code`, without the pipeline; answers the milliseconds taken.
 */
export const BARE_RENDER = `(code) => {
  const start = performance.now();
  const out = window.Babel.transform(code, ${JSON.stringify(TRANSPILE_OPTIONS)}).code;
  const shim = new Proxy({}, { get: (_t, k) => (k === '__esModule' ? true : (p) => window.React.createElement('div', p, p.children)) });
  const libs = {
    react: window.React,
    recharts: window.Recharts,
    'lucide-react': window.LucideReact,
    '@/lib/utils': { __esModule: true, cn: (...a) => a.filter((x) => typeof x === 'string').join(' ') },
  };
  const module = { exports: {} };
  new Function('exports', 'require', 'module', 'React', out)(module.exports, (n) => libs[n] || shim, module, window.React);
  const host = document.createElement('div');
  document.body.appendChild(host);
  const root = window.ReactDOM.createRoot(host);
  window.ReactDOM.flushSync(() => root.render(window.React.createElement(module.exports.default)));
  const elapsed = performance.now() - start;
  root.unmount();
  host.remove();
  return elapsed;
}`;

/** Median and 90th percentile. */
export function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p90: at(0.9) };
}

export const fmt = (s) => `median ${s.median.toFixed(1)} ms, p90 ${s.p90.toFixed(1)} ms`;

/**
 * Prints the render benchmark's figures. `mounted` holds the committed-DOM times of the first
 * renders and re-renders interleaved; `labels` name how the compiler load and the warm-up
 * were taken on this host.
 */
export function printRenderReport(header, labels, { compilerLoads, warmUp, first, again, mounted, bare }) {
  const firstMounted = mounted.filter((_, i) => i % 2 === 0);
  const againMounted = mounted.filter((_, i) => i % 2 === 1);
  const bareStats = stats(bare);
  console.log(header);
  console.log(`compiler load (${labels.compilerLoad}): ${fmt(stats(compilerLoads))}`);
  console.log(`frame warm-up (${labels.warmUp} -> React, compiler, chart/icon libraries ready): ${warmUp.toFixed(0)} ms`);
  console.log(`first render of a 200-line component (render -> rendered): ${fmt(stats(first))}`);
  console.log(`re-render, same code, other storage key: ${fmt(stats(again))}`);
  console.log(`first render to the committed DOM: ${fmt(stats(firstMounted))}; the page's very first: ${firstMounted[0].toFixed(1)} ms`);
  console.log(`re-render to the committed DOM: ${fmt(stats(againMounted))}`);
  console.log(`bare transform + evaluate + synchronous mount: ${fmt(bareStats)}`);
  console.log(`ratios to bare (median, committed DOM): first ${(stats(firstMounted).median / bareStats.median).toFixed(2)}, re-render ${(stats(againMounted).median / bareStats.median).toFixed(2)}`);
}
