// A component canvas rendered by the canvas frame in the real web view (WebKitGTK): the frame on
// quillo://canvas/ under the workbench page, React, the compiler, the chart and icon libraries,
// the shims, the local classnames copy and Tailwind all from the embedded files.
import { describe, expect, it } from 'vitest';
import { inPage, makeSandbox, startProgram, type Program, type Sandbox } from './lib/session';

let program: Program | undefined;
let sandbox: Sandbox | undefined;

const COMPONENT = `import React, { useState } from 'react';
import { LineChart, Line } from 'recharts';
import { Star } from 'lucide-react';
import classNames from 'classnames';
import { Button } from '@/components/ui/button';
import { cn } from '@/lib/utils';
interface Props { start?: number }
export default function App({ start = 1 }: Props) {
  const [n, setN] = useState<number>(start);
  return <div id="out" className={classNames('bg-red-500', 'p-4')}>
    <Star /><LineChart width={120} height={60} data={[{ v: 1 }, { v: n }]}><Line dataKey="v" /></LineChart>
    <Button id="btn" className={cn('bg-primary', { hidden: false })} onClick={() => setN(n + 1)}>n={n}</Button>
  </div>;
}`;

describe('component canvas in the web view', () => {
  it('renders with every built-in library from the embedded copies', async () => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox });
    const { browser } = program;
    const messages = await inPage<Array<{ type: string; report?: { dependencies: Array<{ name: string; source: string; status: string }> } }>>(
      browser,
      `(code) => new Promise((resolve, reject) => {
        const frame = document.createElement('iframe');
        frame.id = 'pipeline-probe';
        frame.style.cssText = 'width:600px;height:400px';
        const seen = [];
        window.addEventListener('message', (e) => {
          if (e.source !== frame.contentWindow) return;
          seen.push(e.data);
          if (e.data.type === 'ready') frame.contentWindow.postMessage({ type: 'render', code, kind: 'component', storageKey: 'e2e' }, '*');
          if (e.data.type === 'rendered' || e.data.type === 'error') resolve(seen);
        });
        setTimeout(() => reject(new Error('no result: ' + JSON.stringify(seen))), 60000);
        frame.src = 'quillo://canvas/canvas-runtime/index.html';
        document.body.appendChild(frame);
      })`,
      COMPONENT,
    );
    expect(messages.map((m) => m.type)).toEqual(['ready', 'loadingLibs', 'loadReport', 'rendered']);
    expect(messages[2]!.report!.dependencies.map((d) => [d.name, d.source, d.status])).toEqual([
      ['react', 'runtime', 'loaded'],
      ['recharts', 'runtime', 'loaded'],
      ['lucide-react', 'runtime', 'loaded'],
      ['@/components/ui/button', 'shadcn-shim', 'loaded'],
      ['@/lib/utils', 'cn-shim', 'loaded'],
      ['classnames', 'vendor', 'loaded'],
    ]);

    await browser.switchFrame(await browser.$('#pipeline-probe'));
    await browser.$('#out svg.recharts-surface').waitForExist({ timeout: 10_000 });
    // A DOM click: the frame may sit below the workbench's own UI, out of the pointer's reach.
    await inPage(browser, `() => document.getElementById('btn').click()`);
    await browser.waitUntil(async () => (await inPage<string>(browser, `() => document.getElementById('btn').textContent`)) === 'n=2', { timeout: 5_000 });
    const styles = await inPage<string[]>(
      browser,
      `() => [getComputedStyle(document.getElementById('out')).backgroundColor, document.querySelectorAll('#out svg.lucide').length]`,
    );
    expect(styles).toEqual(['rgb(239, 68, 68)', 1]);
    // The frame's import map: what a CDN module built with react kept external imports.
    const shared = await inPage<unknown[]>(
      browser,
      `async () => {
        const [react, runtime, dom] = await Promise.all([import('react'), import('react/jsx-runtime'), import('react-dom')]);
        return [react.default === window.React, react.useState === window.React.useState, typeof runtime.jsx, dom.default === window.ReactDOM];
      }`,
    );
    expect(shared).toEqual([true, true, 'function', true]);
    await browser.switchFrame(null);
  });
});
