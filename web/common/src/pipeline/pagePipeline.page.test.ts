// The pipeline with the options of a page that renders the canvas itself (the packaged app):
// the page's own React, libraries only when required, unknown modules in parallel, no report.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { build } from 'esbuild';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium, type TestBrowser } from '../testing/chromium';
import { startStaticServer, type StaticServer } from '../testing/staticServer';
import { startStandInCdn, type StandInCdn } from '../testing/standInCdn';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../../../..');

let cdn: StandInCdn;
let dist: string;
let server: StaticServer;
let browser: TestBrowser;
let page: Page;

beforeAll(async () => {
  cdn = await startStandInCdn();
  dist = await fs.mkdtemp(path.join(os.tmpdir(), 'quillo-page-pipeline-'));
  execFileSync(process.execPath, [path.join(repo, 'workbench/web/scripts/build-vendor.mjs'), '--outDir', dist], { stdio: 'pipe' });
  const entry = `
import React from 'react';
import * as ReactDOM from 'react-dom';
import { createRoot } from 'react-dom/client';
import { createPipeline, pagePipelineOptions } from ${JSON.stringify(path.join(here, 'index.ts'))};
window.React = React;
window.react = React;
window.ReactDOM = { createRoot };
const pipeline = createPipeline(pagePipelineOptions({ React, reactDom: ReactDOM }, {
  esmCdnBaseUrl: ${JSON.stringify(cdn.esmBaseUrl)},
  scriptCdnBaseUrl: ${JSON.stringify(cdn.scriptBaseUrl)},
}));
const root = createRoot(document.getElementById('root'));
// The code this load compiled, when it compiled: window.__compiled.
window.__run = async (code, compiled) => {
  const libs = [];
  window.__compiled = null;
  const outcome = await pipeline.loadComponent(code, { onLoadingLibs: (l) => libs.push(l), compiled, onCompiled: (c) => { window.__compiled = c; } });
  if (outcome.status !== 'ready') return { status: outcome.status, message: outcome.message, libs };
  root.render(React.createElement(outcome.component));
  await new Promise((r) => setTimeout(r, 50));
  return { status: 'ready', html: document.getElementById('root').innerHTML, libs };
};`;
  const bundle = await build({
    stdin: { contents: entry, resolveDir: repo, loader: 'js' },
    bundle: true,
    format: 'esm',
    write: false,
    define: { 'process.env.NODE_ENV': '"production"' },
    logLevel: 'silent',
  });
  const site = path.join(dist, 'canvas-runtime');
  await fs.writeFile(path.join(site, 'app.js'), bundle.outputFiles[0]!.text);
  await fs.writeFile(path.join(site, 'index.html'), '<!doctype html><html><body><div id="root"></div><script type="module" src="/app.js"></script></body></html>');
  server = await startStaticServer({ root: site });
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  await cdn?.close();
  if (dist) await fs.rm(dist, { recursive: true, force: true });
});

beforeEach(async () => {
  await page?.close();
  page = await browser.newPage();
  server.requests.length = 0;
  await page.goto(server.url('/index.html'));
  await page.waitForFunction(() => '__run' in window);
});

type Result = { status: string; html?: string; message?: string; libs: string[][] };
type TestWindow = { __run(c: string, compiled?: string): Promise<Result>; __compiled: string | null };
const run = (code: string, compiled?: string) => page.evaluate(([c, d]) => (window as unknown as TestWindow).__run(c!, d), [code, compiled]);
const compiledByLastRun = () => page.evaluate(() => (window as unknown as TestWindow).__compiled);
const LIBRARY_FILES = ['/vendor/prop-types.min.js', '/vendor/lucide-react.umd.js', '/vendor/recharts.umd.js'];

describe('pipeline with the page options', () => {
  it('a component importing only React loads neither chart nor icon library, nor React copies', async () => {
    const result = await run(`import React, { useState } from 'react';\nexport default function A() { const [n] = useState(2); return <p>n={n}</p>; }`);
    expect(result).toEqual({ status: 'ready', html: '<p>n=2</p>', libs: [] });
    expect(server.requests.filter((r) => r.startsWith('/vendor/'))).toEqual(['/vendor/babel.min.js']);
  });

  it('lucide-react loads all three libraries, recharts after the other two', async () => {
    const result = await run(`import { Star } from 'lucide-react';\nexport default () => <Star />;`);
    expect(result.status).toBe('ready');
    expect(result.html).toContain('lucide-star');
    const loads = server.requests.filter((r) => LIBRARY_FILES.includes(r));
    expect(new Set(loads.slice(0, 2))).toEqual(new Set(LIBRARY_FILES.slice(0, 2)));
    expect(loads[2]).toBe('/vendor/recharts.umd.js');
  });

  it('unknown modules load at once; the first failure to happen ends the run', async () => {
    cdn.setModule('slow-failure', { body: 'no', status: 404, delayMs: 1000, type: 'text/plain' });
    const result = await run(`import a from 'slow-failure';\nimport b from 'not-there';\nexport default () => <p>{a}{b}</p>;`);
    expect(result.status).toBe('failed');
    expect(result.message).toMatch(/^Unable to load external dependency "not-there"\.\n\n/);
    expect(result.libs).toEqual([]);
  });

  it('a module that resolves to nothing is an empty object', async () => {
    const result = await run(`window.PropTypes = undefined;\nconst pt = require('prop-types');\nexport default () => <p>{Object.keys(pt).length} {String(pt.__esModule)}</p>;`);
    expect(result).toMatchObject({ status: 'ready', html: '<p>0 undefined</p>' });
  });

  it('reports the code it compiled, which renders in a fresh page with no compiler loaded', async () => {
    const code = `import React from 'react';\nexport default function A(): JSX.Element { return <p className="x">made</p>; }`;
    expect((await run(code)).status).toBe('ready');
    const compiled = await compiledByLastRun();
    expect(compiled).toContain('made');

    await page.reload();
    await page.waitForFunction(() => '__run' in window);
    server.requests.length = 0;
    expect(await run(code, compiled!)).toEqual({ status: 'ready', html: '<p class="x">made</p>', libs: [] });
    expect(server.requests.filter((r) => r.startsWith('/vendor/'))).toEqual([]);
    expect(await compiledByLastRun()).toBeNull();
  });

  it('no component: the page wording', async () => {
    const result = await run(`const x = 1;`);
    expect(result).toEqual({ status: 'failed', message: "Could not find a component to render. Ensure the code has 'export default'.", libs: [] });
  });
});
