// The bridge against the real frame page and component pipeline in headless Chromium, with the
// frame on another origin than the page that hosts it.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { RENDER_ERROR_HINTS } from './hints';
import { startBridgeHarness, type BridgeHarness, type BridgeHost } from './testing/bridgeHarness';

const META = { project: 'Demo App', file: 'demo.jsx', id: 'canvas-1' };

const COMPONENT = `import { useState } from 'react';
export default function App() {
  const [n, setN] = useState(2);
  return <button id="count" onClick={() => setN(n + 1)}>{'count ' + n}</button>;
}`;

let harness: BridgeHarness;
let host: BridgeHost;

beforeAll(async () => {
  harness = await startBridgeHarness();
  host = await harness.openHost();
}, 120_000);

afterAll(async () => {
  await harness?.close();
});

function loadLog() {
  return host.page.evaluate(() => (window as unknown as { __QUILLO_LOAD_LOG__: Array<Record<string, unknown>> }).__QUILLO_LOAD_LOG__);
}

describe('CanvasFrame with the real frame', () => {
  it('renders a component once the frame is ready, under the canvas id, and logs it', async () => {
    await host.show(COMPONENT, META);
    await host.waitForMessage('rendered');
    const button = (await host.frame()).locator('#count');
    await button.waitFor();
    expect(await button.textContent()).toBe('count 2');
    expect(await host.page.locator('#canvas-iframe').getAttribute('title')).toBe('Canvas Runtime');
    expect(await host.page.getByText('Loading Compiler & Libraries...').count()).toBe(0);
    expect(await (await host.frame()).evaluate(() => (window as unknown as { __cvStoragePrefix?: string }).__cvStoragePrefix)).toBe('__cv__:canvas-1:');
    // Compiled by the page's worker: the frame page never loaded a compiler of its own.
    expect(await (await host.frame()).evaluate(() => 'Babel' in window)).toBe(false);

    const [entry] = await loadLog();
    expect(entry).toMatchObject({ project: 'Demo App', file: 'demo.jsx', kind: 'component', status: 'rendered', error: null });
  });

  it('renders an HTML page in its nested frame when the code changes', async () => {
    const from = await host.messageCount();
    await host.show('<!DOCTYPE html><html><body><p id="hello">Hello page</p></body></html>', { ...META, id: 'canvas-2' });
    await host.waitForMessage('rendered', from);
    const nested = (await host.frame()).frameLocator('#canvas-html-iframe');
    expect(await nested.locator('#hello').textContent()).toBe('Hello page');
    expect((await loadLog())[0]).toMatchObject({ kind: 'html', status: 'rendered', dependencies: [] });
  });

  it('shows the error panel with the compile hint for code that does not compile', async () => {
    const from = await host.messageCount();
    await host.show('export default function App() { return <div> }', { ...META, id: 'canvas-3' });
    await host.waitForMessage('error', from);
    const panel = host.page.getByTestId('canvas-error');
    await panel.waitFor();
    expect(await panel.textContent()).toContain('Runtime Error');
    expect(await panel.textContent()).toContain(RENDER_ERROR_HINTS[0].hint);
    // The worker's failure is reported in the frame's own words: the frame compiled it again.
    expect(await (await host.frame()).evaluate(() => 'Babel' in window)).toBe(true);
    expect((await loadLog())[0]).toMatchObject({ status: 'error', file: 'demo.jsx' });
  });

  it('shows the crash hint for a component that fails while running, and clears it on the next good render', async () => {
    let from = await host.messageCount();
    await host.show('export default function App() { return <p>{missingThing.value}</p>; }', { ...META, id: 'canvas-4' });
    await host.waitForMessage('error', from);
    expect(await host.page.getByTestId('canvas-error').textContent()).toContain(RENDER_ERROR_HINTS[4].hint);

    from = await host.messageCount();
    await host.show(COMPONENT, { ...META, id: 'canvas-5' });
    await host.waitForMessage('rendered', from);
    await host.page.getByTestId('canvas-error').waitFor({ state: 'detached' });
  });
});
