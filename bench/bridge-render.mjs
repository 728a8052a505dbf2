// Benchmark: from a code change given to the renderer bridge to the frame's `rendered`, next to
// the time the frame's pipeline itself takes, in headless Chromium with the real frame page.
//
//   node bench/bridge-render.mjs [--runs 30] [--dist <built workbench folder>]
//
// For each run: `show` = the host page hands new code to CanvasFrame; `posted` = the end of the
// bridge's commit that posted `render`; `recv` = the time stamp of the `render` event in the frame
// page; `rendered` = the host receives the frame's `rendered`. Bridge share = (recv - show), split
// into host (posted - show) and delivery (recv - posted); pipeline = (rendered - recv).
import path from 'node:path';
import { arg, repo } from './lib/cli.mjs';
import { importTs } from './lib/tsModule.mjs';

const RUNS = Number(arg('--runs', '30'));
const DIST = arg('--dist', undefined);

const { startBridgeHarness } = await importTs('workbench/web/src/renderer/testing/bridgeHarness.ts', ['playwright-core', 'esbuild']);

function htmlCanvas(n) {
  return `<!DOCTYPE html>
<html><head><style>body{font-family:sans-serif} .card{padding:8px;border:1px solid #ccc}</style></head>
<body><main class="card"><h1>Report ${n}</h1><ul>${Array.from({ length: 20 }, (_, i) => `<li>Row ${i}</li>`).join('')}</ul>
<script>document.querySelector('h1').dataset.run = '${n}';</script></main></body></html>`;
}

// A 200-line component of the usual shape: state, memo, handlers, a table and a form.
function componentCanvas(n) {
  const lines = [
    "import React, { useMemo, useState } from 'react';",
    '',
    'const ROWS = [',
    ...Array.from({ length: 36 }, (_, i) => `  { id: ${i}, name: 'Item ${i}', price: ${(i * 3.7).toFixed(2)}, qty: ${i % 7} },`),
    '];',
    '',
    'function Row({ row, onPick }) {',
    '  return (',
    '    <tr onClick={() => onPick(row.id)}>',
    '      <td>{row.id}</td>',
    '      <td>{row.name}</td>',
    '      <td>{row.price.toFixed(2)}</td>',
    '      <td>{row.qty}</td>',
    '    </tr>',
    '  );',
    '}',
    '',
  ];
  for (let i = 0; i < 12; i++) {
    lines.push(
      `function Panel${i}({ title, children }) {`,
      '  const [open, setOpen] = useState(true);',
      '  return (',
      `    <section className="panel panel-${i}">`,
      '      <h2 onClick={() => setOpen(!open)}>{title}</h2>',
      '      {open && <div>{children}</div>}',
      '    </section>',
      '  );',
      '}',
      '',
    );
  }
  lines.push(
    'export default function App() {',
    "  const [query, setQuery] = useState('');",
    '  const [picked, setPicked] = useState(null);',
    '  const shown = useMemo(() => ROWS.filter((r) => r.name.includes(query)), [query]);',
    '  const total = useMemo(() => shown.reduce((s, r) => s + r.price * r.qty, 0), [shown]);',
    '  return (',
    '    <div>',
    `      <h1 data-run="${n}">Inventory</h1>`,
    '      <input value={query} onChange={(e) => setQuery(e.target.value)} />',
    '      <p>Total {total.toFixed(2)}, picked {String(picked)}</p>',
    '      <table><tbody>{shown.map((r) => <Row key={r.id} row={r} onPick={setPicked} />)}</tbody></table>',
    ...Array.from({ length: 12 }, (_, i) => `      <Panel${i} title="Panel ${i}">Body ${i}</Panel${i}>`),
    '    </div>',
    '  );',
    '}',
  );
  // Pad inside the returned markup so the text is exactly 200 lines and still compiles.
  const closing = lines.lastIndexOf('    </div>');
  for (let i = 0; lines.length < 200; i++) lines.splice(closing, 0, `      <p className="note">Note ${i}</p>`);
  if (lines.length !== 200) throw new Error(`component has ${lines.length} lines`);
  return lines.join('\n');
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const p90 = (xs) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.ceil(xs.length * 0.9) - 1)];
const ms = (x) => x.toFixed(1).padStart(7);

const harness = await startBridgeHarness({ dist: DIST, root: path.join(repo, 'workbench/web') });
try {
  const host = await harness.openHost();
  // Frame ready and warmed up (compiler and built-in libraries loaded) before timing.
  await host.show('export default () => <p>warm</p>', { project: 'bench', file: 'warm.jsx', id: 'warm' });
  await host.waitForMessage('rendered');
  // Each canvas gets a fresh frame page, so the listener is added to whichever page is shown;
  // a run that moves to another canvas's page (a warm-up run) has no time stamp of its own.
  const listenForRender = async () =>
    (await host.frame()).evaluate(() => {
      if (!window.__benchRecv) {
        window.__benchRecv = [];
        // The event's own time stamp: the frame's listener may already have run (and done the
        // pipeline's synchronous work) when this one is called.
        addEventListener('message', (e) => e.data && e.data.type === 'render' && window.__benchRecv.push(performance.timeOrigin + e.timeStamp), true);
      }
      return window.__benchRecv.length;
    });

  const results = [];
  for (const [label, make] of [['HTML canvas', htmlCanvas], ['200-line component', componentCanvas]]) {
    const bridge = [];
    const pipeline = [];
    const total = [];
    const hostSide = [];
    const delivery = [];
    for (let run = 0; run < RUNS + 3; run++) {
      // Both pages idle first, so leftover work of the previous render (mounting, styles) is not
      // counted as the next one's delivery time.
      await (await host.frame()).evaluate(() => new Promise((r) => requestIdleCallback(() => r(), { timeout: 2000 })));
      await host.page.evaluate(() => new Promise((r) => requestIdleCallback(() => r(), { timeout: 2000 })));
      const from = await host.messageCount();
      const recvBefore = await listenForRender();
      const commitsBefore = await host.page.evaluate(() => window.commits.length);
      const shownAt = await host.show(make(run), { project: 'bench', file: label, id: `bench-${label}` });
      const rendered = await host.waitForMessage(['rendered', 'error'], from);
      if (rendered.data.type !== 'rendered') throw new Error(`${label} failed: ${JSON.stringify(rendered.data)}`);
      if (run < 3) continue; // warm-up of this canvas kind
      const recvAt = await (await host.frame()).evaluate((n) => window.__benchRecv?.[n], recvBefore);
      if (recvAt === undefined) throw new Error(`${label}: the shown frame page saw no render`);
      const postedAt = await host.page.evaluate((n) => window.commits[n], commitsBefore);
      bridge.push(recvAt - shownAt);
      hostSide.push(postedAt - shownAt);
      delivery.push(recvAt - postedAt);
      pipeline.push(rendered.at - recvAt);
      total.push(rendered.at - shownAt);
    }
    results.push({ label, bridge, pipeline, total, hostSide, delivery });
  }

  console.log(`bridge-render: ${RUNS} runs each, headless Chromium, times in ms (median / p90)`);
  console.log('canvas               |  total (change -> rendered) | pipeline (render -> rendered) | bridge (change -> frame) | total/pipeline');
  for (const r of results) {
    console.log(
      `${r.label.padEnd(20)} | ${ms(median(r.total))} / ${ms(p90(r.total))}   | ${ms(median(r.pipeline))} / ${ms(p90(r.pipeline))}     | ${ms(median(r.bridge))} / ${ms(p90(r.bridge))}  | ${(median(r.total) / median(r.pipeline)).toFixed(3)}`,
    );
  }
  console.log('bridge split: host (change -> render posted, React commit included) / delivery (posted -> frame receives)');
  for (const r of results) console.log(`${r.label.padEnd(20)} | host ${ms(median(r.hostSide))} | delivery ${ms(median(r.delivery))}`);
  console.log(`(component code: ${componentCanvas(0).split('\n').length} lines)`);
} finally {
  await harness.close();
}
