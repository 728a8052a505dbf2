// The component pipeline in the built canvas frame, in headless Chromium: the frame page on its
// own origin, a host page on another, and a stand-in CDN on 127.0.0.1 for everything fetched.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Frame, Page } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { FrameToHostMessage, LoadReport } from '../frame/protocol';
import { launchChromium, type TestBrowser } from '../testing/chromium';
import { MESSAGES } from './errors';
import { frameOriginEnv, startTwoOriginServer, type TwoOriginServer } from '../testing/staticServer';
import { startStandInCdn, type StandInCdn } from '../testing/standInCdn';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../..');
const scripts = path.join(repo, 'workbench/web/scripts');
const MODULE_TIMEOUT_MS = 3000;

const HOST_HTML = `<!doctype html><html><body>
<iframe id="canvas-iframe" style="width:900px;height:700px;border:0"></iframe>
<script>
  window.__messages = [];
  const frame = document.getElementById('canvas-iframe');
  window.addEventListener('message', (e) => { if (e.source === frame.contentWindow) window.__messages.push(e.data); });
  window.__render = (code, storageKey, kind = 'component') =>
    frame.contentWindow.postMessage({ type: 'render', code, kind, storageKey }, '*');
  frame.src = new URLSearchParams(location.search).get('frame');
</script></body></html>`;

let cdn: StandInCdn;
let dist: string;
let servers: TwoOriginServer;
let browser: TestBrowser;

beforeAll(async () => {
  cdn = await startStandInCdn();
  dist = await fs.mkdtemp(path.join(os.tmpdir(), 'quillo-pipeline-dist-'));
  const env = {
    ...process.env,
    VITE_ESM_CDN_BASE_URL: cdn.esmBaseUrl,
    VITE_SCRIPT_CDN_BASE_URL: cdn.scriptBaseUrl,
    VITE_CDN_MODULE_TIMEOUT_MS: String(MODULE_TIMEOUT_MS),
  };
  servers = await startTwoOriginServer({ dist, appRoutes: { '/test/host.html': { body: HOST_HTML } } });
  // After the servers listen: the frame page runs only on the origins it was built for.
  Object.assign(env, frameOriginEnv(servers));
  execFileSync(process.execPath, [path.join(scripts, 'build-frame.mjs'), '--outDir', dist], { env, stdio: 'pipe' });
  execFileSync(process.execPath, [path.join(scripts, 'build-vendor.mjs'), '--outDir', dist], { env, stdio: 'pipe' });
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await servers?.close();
  await cdn?.close();
  if (dist) await fs.rm(dist, { recursive: true, force: true });
});

interface Session {
  page: Page;
  frame: Frame;
  /** Page requests outside the canvas origin. */
  foreignRequests: string[];
  render(code: string, storageKey?: string, kind?: string): Promise<FrameToHostMessage[]>;
  /** Messages posted since the last render began, waiting until `until` holds. */
  messagesSince(until: (messages: FrameToHostMessage[]) => boolean): Promise<FrameToHostMessage[]>;
}

let keyCounter = 0;
const terminal = (m: FrameToHostMessage[]) => m.some((x) => x.type === 'rendered' || x.type === 'error');

/** `missing`: paths of the canvas origin that answer 404 for this page; `initScript`: runs first in every document. */
async function openFrame(options: { offline?: boolean; missing?: string[]; initScript?: string } = {}): Promise<Session> {
  const canvas = servers.canvas;
  const page = await browser.newPage();
  if (options.initScript) await page.addInitScript(options.initScript);
  for (const pathname of options.missing ?? []) {
    await page.route(canvas.url(pathname), (route) => route.fulfill({ status: 404, body: 'gone' }));
  }
  const foreignRequests: string[] = [];
  const allowed = [servers.app.origin, canvas.origin];
  if (options.offline) {
    // Nothing but the two local origins is reachable.
    await page.route('**/*', (route) => {
      const url = route.request().url();
      if (allowed.some((origin) => url.startsWith(origin + '/'))) return route.continue();
      foreignRequests.push(url);
      return route.abort('internetdisconnected');
    });
  }
  page.on('request', (request) => {
    const url = request.url();
    if (!allowed.some((origin) => url.startsWith(origin + '/')) && !options.offline) foreignRequests.push(url);
  });
  const frameUrl = canvas.url('/canvas-runtime/index.html');
  await page.goto(`${servers.app.url('/test/host.html')}?frame=${encodeURIComponent(frameUrl)}`);
  await page.waitForFunction(() => (window as unknown as { __messages: FrameToHostMessage[] }).__messages.some((m) => m.type === 'ready'));
  const frame = page.frames().find((f) => f.url().startsWith(canvas.origin))!;
  let start = 0;
  const messages = () => page.evaluate(() => (window as unknown as { __messages: FrameToHostMessage[] }).__messages);
  const session: Session = {
    page,
    frame,
    foreignRequests,
    async messagesSince(until) {
      const from = start;
      await page.waitForFunction(
        ([from, body]) => {
          const all = (window as unknown as { __messages: FrameToHostMessage[] }).__messages.slice(from);
          return new Function('m', `return (${body})(m)`)(all);
        },
        [from, until.toString()] as const,
        { timeout: 30_000 },
      );
      return (await messages()).slice(from);
    },
    async render(code, storageKey = `canvas-${++keyCounter}`, kind = 'component') {
      start = (await messages()).length;
      await page.evaluate(
        ([c, k, t]) => (window as unknown as { __render(c: string, k: string, t: string): void }).__render(c, k, t),
        [code, storageKey, kind] as const,
      );
      return session.messagesSince(terminal);
    },
  };
  return session;
}

const types = (messages: FrameToHostMessage[]) => messages.map((m) => m.type);
const reportOf = (messages: FrameToHostMessage[]): LoadReport =>
  (messages.find((m) => m.type === 'loadReport') as { report: LoadReport }).report;
const deps = (report: LoadReport) => report.dependencies.map((d) => [d.name, d.source, d.status]);

interface Case {
  name: string;
  code: string;
  /** Expected dependency entries: [name, source, status]. */
  dependencies: [string, string, string][];
  /** A CSS selector that must exist in the frame after rendering, and its text when given. */
  shows?: [string, string?];
}

const CDN = 'cdn:127.0.0.1';

const RENDERING: Case[] = [
  {
    name: 'default export',
    code: `import React from 'react';\nexport default function Hello() { return <h1 id="out">Hello</h1>; }`,
    dependencies: [['react', 'runtime', 'loaded']],
    shows: ['#out', 'Hello'],
  },
  {
    name: 'named App exported as default at the end, no imports (React is in scope)',
    code: `const App = () => <p id="out">app</p>;\nexport default App;`,
    dependencies: [],
    shows: ['#out', 'app'],
  },
  {
    name: 'a top-level return of the component, nothing exported',
    code: `function App() { return <p id="out">returned</p>; }\nreturn App;`,
    dependencies: [],
    shows: ['#out', 'returned'],
  },
  {
    name: 'a leading "use client" directive',
    code: `"use client"\nexport default function A() { return <p id="out">client</p>; }`,
    dependencies: [],
    shows: ['#out', 'client'],
  },
  {
    name: 'TSX with an interface, a generic hook and imports used only in JSX',
    code: `import React, { useState } from 'react';
import { Check } from 'lucide-react';
interface Props { label?: string }
type Count = number;
export default function App({ label = 'done' }: Props) {
  const [n] = useState<Count>(3);
  return <span id="out"><Check className="icon" />{label} {n}</span>;
}`,
    dependencies: [['react', 'runtime', 'loaded'], ['lucide-react', 'runtime', 'loaded']],
    shows: ['#out svg.lucide', undefined],
  },
  {
    name: 'shadcn/ui components and cn',
    code: `import { Button } from '@/components/ui/button';
import { Card, CardContent } from '@/components/ui/card';
import { Input } from '@/components/ui/input';
import { cn } from '@/lib/utils';
export default function Form() {
  return <Card id="card"><CardContent><Input id="in" placeholder="name" />
    <Button asChild id="out" className={cn('a', { b: true, c: false }, [['d'], 'e'])}>Go</Button></CardContent></Card>;
}`,
    dependencies: [
      ['@/components/ui/button', 'shadcn-shim', 'loaded'],
      ['@/components/ui/card', 'shadcn-shim', 'loaded'],
      ['@/components/ui/input', 'shadcn-shim', 'loaded'],
      ['@/lib/utils', 'cn-shim', 'loaded'],
    ],
    shows: ['div#card button#out.a.b.d.e:not([asChild]):not([aschild])', 'Go'],
  },
  {
    name: 'recharts and lucide-react',
    code: `import { LineChart, Line, XAxis } from 'recharts';
import { Activity } from 'lucide-react';
const data = [{ x: 'a', y: 1 }, { x: 'b', y: 3 }, { x: 'c', y: 2 }];
export default function Chart() {
  return <div id="out"><Activity /><LineChart width={300} height={200} data={data}><XAxis dataKey="x" /><Line dataKey="y" /></LineChart></div>;
}`,
    dependencies: [['recharts', 'runtime', 'loaded'], ['lucide-react', 'runtime', 'loaded']],
    shows: ['#out svg.recharts-surface', undefined],
  },
  {
    name: 'two CDN modules (one imports react and uses a hook) and a default-plus-named module',
    code: `import { shout } from 'tiny-format';
import Counter from 'tiny-counter';
import greet, { punctuation } from 'tiny-greeter';
export default function App() { return <div><p id="out">{shout(greet('you') + punctuation)}</p><Counter start={5} /></div>; }`,
    dependencies: [
      ['tiny-format', CDN, 'loaded'],
      ['tiny-counter', CDN, 'loaded'],
      ['tiny-greeter', CDN, 'loaded'],
    ],
    shows: ['#out', 'HELLO, YOU!!'],
  },
];

RENDERING.push({
  name: 'side-effect imports of style sheets, by path and by package, are empty modules',
  code: `import React from 'react';\nimport './App.css';\nimport 'tailwindcss/tailwind.css';\nimport styles from './Card.module.css';\nexport default () => <p id="out">{typeof styles}</p>;`,
  dependencies: [['react', 'runtime', 'loaded']],
  shows: ['#out', 'object'],
});

describe('component canvases that render', () => {
  let session: Session;
  beforeAll(async () => {
    session = await openFrame();
  });
  afterAll(async () => {
    await session.page.close();
  });

  it.each(RENDERING)('$name', async ({ code, dependencies, shows }) => {
    const messages = await session.render(code);
    expect(messages.at(-1)).toEqual({ type: 'rendered' });
    const report = reportOf(messages);
    expect(report).toMatchObject({ kind: 'component', status: 'rendered', error: null });
    expect(deps(report)).toEqual(dependencies);
    expect(report.dependencies.every((d) => d.error === null)).toBe(true);
    const fetched = dependencies.filter(([, source]) => source.startsWith('cdn:') || source === 'vendor').map(([name]) => name);
    const loading = messages.filter((m) => m.type === 'loadingLibs');
    expect(loading).toEqual(fetched.length ? [{ type: 'loadingLibs', libs: fetched }] : []);
    expect(types(messages).slice(-2)).toEqual(['loadReport', 'rendered']);
    if (shows) {
      const [selector, text] = shows;
      const element = session.frame.locator(selector);
      await element.first().waitFor();
      if (text !== undefined) expect(await element.first().textContent()).toBe(text);
    }
  });

  it('a module fetched with react external shares the frame React (its hook state works)', async () => {
    await session.render(`import Counter from 'tiny-counter';\nexport default () => <Counter start={1} />;`);
    const button = session.frame.locator('#cdn-counter');
    await button.click();
    await button.click();
    expect(await button.textContent()).toBe('count 3');
  });

  it('after an HTML canvas a chart component mounts again with the React the chart library was loaded with', async () => {
    await session.render('<!doctype html><html><body><p>page</p></body></html>', undefined, 'html');
    const messages = await session.render(`import { BarChart, Bar } from 'recharts';
import React, { useState } from 'react';
export default function C() { const [d] = useState([{ v: 2 }]); return <div id="after-html"><BarChart width={90} height={40} data={d}><Bar dataKey="v" /></BarChart></div>; }`);
    expect(messages.at(-1)).toEqual({ type: 'rendered' });
    await session.frame.locator('#after-html svg.recharts-surface').waitFor();
    expect(await session.frame.locator('#canvas-html-iframe').count()).toBe(0);
  });

  it('fetched modules are cached: no loadingLibs and no new request the second time', async () => {
    const before = cdn.requests.length;
    const messages = await session.render(`import { shout } from 'tiny-format';\nexport default () => <p id="again">{shout('x')}</p>;`);
    expect(types(messages)).toEqual(['loadReport', 'rendered']);
    // Resolved from the module cache now, still labelled with where it came from.
    expect(deps(reportOf(messages))).toEqual([['tiny-format', CDN, 'loaded']]);
    expect(cdn.requests.length).toBe(before);
  });

  it('classnames loads from the local copy: loadingLibs on the first use only', async () => {
    const code = `import classNames from 'classnames';\nexport default () => <p id="cx" className={classNames('x', { y: true, z: false })}>cx</p>;`;
    const first = await session.render(code);
    expect(first.filter((m) => m.type === 'loadingLibs')).toEqual([{ type: 'loadingLibs', libs: ['classnames'] }]);
    expect(deps(reportOf(first))).toEqual([['classnames', 'vendor', 'loaded']]);
    const second = await session.render(code);
    expect(types(second)).toEqual(['loadReport', 'rendered']);
    expect(await session.frame.locator('#cx').getAttribute('class')).toBe('x y');
  });
});

describe('component canvases that fail', () => {
  let session: Session;
  beforeAll(async () => {
    session = await openFrame();
  });
  afterAll(async () => {
    await session.page.close();
  });

  it.each(['../components/LengthTab', './App', '/src/utils/format', '@/hooks/useTabs'])(
    'an import of the project file %s fails at once, naming it, and fetches nothing',
    async (file) => {
      const before = cdn.requests.length;
      const messages = await session.render(`import React from 'react';\nimport Part from '${file}';\nimport pad from 'tiny-format';\nexport default () => <Part />;`);
      expect(types(messages)).toEqual(['loadReport', 'error']);
      expect(messages.at(-1)).toEqual({ type: 'error', message: MESSAGES.projectFileNotPasted(file) });
      expect(cdn.requests.length).toBe(before);
    },
  );

  it('a compile error: loadReport with no dependencies and status "error", then error; no loadingLibs', async () => {
    const messages = await session.render(`import x from 'tiny-format';\nexport default function A() { return <div>; }`);
    expect(types(messages)).toEqual(['loadReport', 'error']);
    const report = reportOf(messages);
    expect(report.dependencies).toEqual([]);
    expect(report.status).toBe('error');
    expect(report.error).toMatch(/^Unable to transpile the component source\.\n\n.*canvas\.tsx: Unterminated JSX contents/);
    expect(messages[1]).toEqual({ type: 'error', message: report.error });
  });

  it.each([
    ['answers 404', 'not-there', /^Failed to fetch dynamically imported module: http:\/\/127\.0\.0\.1:\d+\/esm\/not-there\?external=react,react-dom$/],
    ['never answers (times out)', 'never-answers', new RegExp(`^Timed out after ${MODULE_TIMEOUT_MS / 1000} s loading http://127\\.0\\.0\\.1:\\d+/esm/never-answers\\?external=react,react-dom$`)],
  ])('a module that %s gives the formatted error', async (_why, name, cause) => {
    const messages = await session.render(`import thing from '${name}';\nexport default () => <p>{String(thing)}</p>;`);
    expect(types(messages)).toEqual(['loadingLibs', 'loadReport', 'error']);
    const report = reportOf(messages);
    const [head, blank, ...rest] = report.error!.split('\n');
    expect([head, blank]).toEqual([`Unable to load external dependency "${name}".`, '']);
    expect(rest.join('\n')).toMatch(cause);
    expect(report.dependencies).toEqual([{ name, source: CDN, status: 'failed', error: report.error }]);
    expect(messages[2]).toEqual({ type: 'error', message: report.error });
  });

  it('two unknown modules, the first failing: both tried and reported, the render fails with the first error', async () => {
    const messages = await session.render(`import a from 'not-there';\nimport { VERSION } from 'tiny-format';\nexport default () => <p>{VERSION}{a}</p>;`);
    expect(messages.filter((m) => m.type === 'loadingLibs')).toEqual([{ type: 'loadingLibs', libs: ['not-there', 'tiny-format'] }]);
    const report = reportOf(messages);
    expect(deps(report)).toEqual([['not-there', CDN, 'failed'], ['tiny-format', CDN, 'loaded']]);
    expect(report.error).toBe(report.dependencies[0]!.error);
    expect(report.error).toMatch(/^Unable to load external dependency "not-there"\.\n\n/);
  });

  it('code without a component', async () => {
    const messages = await session.render(`const notAComponent = 1;`);
    expect(messages).toEqual([
      { type: 'loadReport', report: { kind: 'component', dependencies: [], status: 'error', error: "Could not find a component to render. Ensure the code has 'export default Component;'" } },
      { type: 'error', message: "Could not find a component to render. Ensure the code has 'export default Component;'" },
    ]);
  });

  it('evaluation that throws: execution_failed text with the cause', async () => {
    const messages = await session.render(`throw new Error('at load');`);
    expect(reportOf(messages).error).toBe('Unable to execute the rendered component.\n\nat load');
  });

  it('a module with named exports only is handed to React: rendered, then the forwarded error', async () => {
    const code = `export function Widget() { return <div />; }`;
    await session.render(code);
    const messages = await session.messagesSince((m) => m.filter((x) => x.type === 'error').length > 0);
    expect(types(messages)).toEqual(['loadReport', 'rendered', 'error']);
    expect(reportOf(messages).status).toBe('rendered');
  });

  it('a component that throws while rendering: rendered, then error with its message', async () => {
    await session.render(`export default function Bomb() { throw new Error('kaboom'); }`);
    const messages = await session.messagesSince((m) => m.some((x) => x.type === 'error'));
    expect(types(messages)).toEqual(['loadReport', 'rendered', 'error']);
    expect((messages[2] as { message: string }).message).toContain('kaboom');
  });

  it('a built-in library whose global is gone: reported failed, its members render as missing-library boxes', async () => {
    // An earlier canvas removed the global; the chart and icon globals are still there, so
    // nothing reloads it.
    await session.render(`window.PropTypes = undefined;\nexport default () => <p>gone</p>;`);
    const messages = await session.render(`import { Shape } from 'prop-types';\nexport default () => <div id="out"><Shape /></div>;`);
    expect(messages.at(-1)).toEqual({ type: 'rendered' });
    expect(reportOf(messages).dependencies).toEqual([
      { name: 'prop-types', source: 'runtime', status: 'failed', error: 'Runtime library global not found.' },
    ]);
    const box = session.frame.locator('#out > div');
    await box.waitFor();
    expect(await box.textContent()).toBe('Missing Library: prop-types.Shape');
    expect(await box.getAttribute('class')).toBe('text-red-500 text-xs p-2 border border-red-200 bg-red-50 rounded');
  });
});

describe('offline and the compiler', () => {
  it('everything built in renders with no network at all, Tailwind classes included', async () => {
    const before = cdn.requests.length;
    const session = await openFrame({ offline: true });
    const messages = await session.render(`import React, { useState } from 'react';
import PropTypes from 'prop-types';
import { LineChart, Line } from 'recharts';
import { Star } from 'lucide-react';
import classNames from 'classnames';
import { Button } from '@/components/ui/button';
import { cn } from '@/lib/utils';
function App() {
  const [n] = useState(1);
  return <div id="out" className={classNames('bg-red-500', 'p-4')}>
    <Star /><LineChart width={100} height={50} data={[{ v: 1 }, { v: n }]}><Line dataKey="v" /></LineChart>
    <Button id="btn" className={cn('bg-primary', 'text-primary-foreground')}>ok</Button>
  </div>;
}
App.propTypes = { label: PropTypes.string };
export default App;`);
    expect(messages.at(-1)).toEqual({ type: 'rendered' });
    expect(deps(reportOf(messages))).toEqual([
      ['react', 'runtime', 'loaded'],
      ['prop-types', 'runtime', 'loaded'],
      ['recharts', 'runtime', 'loaded'],
      ['lucide-react', 'runtime', 'loaded'],
      ['@/components/ui/button', 'shadcn-shim', 'loaded'],
      ['@/lib/utils', 'cn-shim', 'loaded'],
      ['classnames', 'vendor', 'loaded'],
    ]);
    await session.frame.locator('#out svg.recharts-surface').waitFor();
    const style = (selector: string, property: string) =>
      session.frame.locator(selector).evaluate((el, p) => getComputedStyle(el).getPropertyValue(p), property);
    await expect.poll(() => style('#out', 'background-color')).toBe('rgb(239, 68, 68)');
    expect(await style('#out', 'padding-top')).toBe('16px');
    // The shadcn/ui colour tokens of the frame's configuration resolve.
    expect(await style('#btn', 'background-color')).toBe('rgb(15, 23, 42)');
    expect(session.foreignRequests).toEqual([]);
    expect(cdn.requests.length).toBe(before);
    await session.page.close();
  });

  const BABEL_CDN_PATH = '@babel/standalone@7.29.7/babel.min.js';
  it.each([
    ['none on the script CDN', null, false],
    ['a CDN copy whose bytes differ from the pinned file (refused, not run)', 'window.Babel = { transform() { return { code: "" }; } };', false],
    ['the genuine pinned file on the script CDN', 'genuine', true],
  ] as const)('no local compiler, %s', async (_why, cdnBody, renders) => {
    if (cdnBody === 'genuine') {
      cdn.setScript(BABEL_CDN_PATH, { body: await fs.readFile(path.join(dist, 'canvas-runtime/vendor/babel.min.js'), 'utf8') });
    } else if (cdnBody !== null) {
      cdn.setScript(BABEL_CDN_PATH, { body: cdnBody });
    }
    const session = await openFrame({ missing: ['/canvas-runtime/vendor/babel.min.js'] });
    const messages = await session.render(`export default () => <p id="out">compiled</p>;`);
    if (renders) {
      expect(types(messages)).toEqual(['loadReport', 'rendered']);
    } else {
      expect(types(messages)).toEqual(['loadReport', 'error']);
      expect(reportOf(messages).error).toBe(`Unable to load the Babel runtime.\n\nFailed to load ${cdn.scriptBaseUrl}/${BABEL_CDN_PATH}`);
    }
    await session.page.close();
  });

  it('the page renders its out-of-sight sample until the first canvas arrives, and never after it', async () => {
    // In the frame: when each sample render ended (its hidden host added and removed in one
    // task), and when the first render message came, before the frame's own listener sees it.
    // Each sample render is held for 50 ms (at its layout), so the canvas comes while some are left.
    const initScript = `if (location.pathname.startsWith('/canvas-runtime/')) {
      const measure = Element.prototype.getBoundingClientRect;
      Element.prototype.getBoundingClientRect = function () {
        if (this.style.left === '-10000px') for (const end = performance.now() + 50; performance.now() < end; );
        return measure.call(this);
      };
      window.__samples = [];
      new MutationObserver((records) => {
        for (const r of records) for (const n of r.addedNodes) if (n.style && n.style.left === '-10000px') window.__samples.push(performance.now());
      }).observe(document, { childList: true, subtree: true });
      addEventListener('message', (e) => { if (e.data && e.data.type === 'render') window.__renderAt ??= performance.now(); }, true);
    }`;
    const session = await openFrame({ initScript });
    const frame = session.frame;
    await frame.waitForFunction(() => (window as unknown as { __samples: number[] }).__samples.length > 0, null, { timeout: 30_000 });
    expect(await session.render(`export default () => <p id="out">mine</p>;`)).toContainEqual({ type: 'rendered' });
    await frame.waitForFunction(() => performance.getEntriesByName('canvas-frame-warm').length > 0, null, { timeout: 30_000 });
    const { samples, renderAt } = await frame.evaluate(() => {
      const w = window as unknown as { __samples: number[]; __renderAt: number };
      return { samples: w.__samples, renderAt: w.__renderAt };
    });
    expect(samples.filter((at) => at > renderAt)).toEqual([]);
    expect(await frame.locator('#out').textContent()).toBe('mine');
    await session.page.close();
  });

  it('an overtaken render neither posts nor mounts', async () => {
    cdn.setModule('slow-widget', { body: `export default function Slow() { return 'slow'; }`, delayMs: 1200 });
    const session = await openFrame();
    await session.page.evaluate(() => {
      const w = window as unknown as { __render(c: string, k: string): void };
      w.__render(`import Slow from 'slow-widget';\nexport default () => <p id="slow"><Slow /></p>;`, 'a');
    });
    // Overtaken while it waits for its module (after loading the compiler, which a frame under
    // the workbench page does only when a render needs it).
    await expect.poll(() => cdn.requests.find((r) => r.includes('slow-widget')), { timeout: 30_000 }).toBeTruthy();
    const messages = await session.render(`export default () => <p id="fast">fast</p>;`, 'b');
    expect(messages.at(-1)).toEqual({ type: 'rendered' });
    // The frame's own import of the same module settles only after the overtaken render's import
    // of it did (one module record, reactions in order); a task later that render is done.
    const slowUrl = cdn.origin + cdn.requests.find((r) => r.includes('slow-widget'))!;
    // A text, so the test runner does not rewrite the import.
    await session.frame.evaluate(`import(${JSON.stringify(slowUrl)}).then(() => new Promise((resolve) => setTimeout(resolve, 0)))`);
    const all = await session.page.evaluate(() => (window as unknown as { __messages: FrameToHostMessage[] }).__messages);
    expect(types(all.slice(all.findIndex((m) => m.type === 'rendered') + 1))).toEqual([]);
    expect(await session.frame.locator('#slow').count()).toBe(0);
    expect(await session.frame.locator('#fast').textContent()).toBe('fast');
    await session.page.close();
  });
});
