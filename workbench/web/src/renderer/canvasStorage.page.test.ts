// Per-canvas storage through the real bridge and frame page in headless Chromium: the data of a
// canvas lives in the host page (the app origin), so it outlasts the frame page, whose own
// storage the desktop web view keeps for the session only.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Frame } from 'playwright-core';
import { startBridgeHarness, type BridgeHarness, type BridgeHost } from './testing/bridgeHarness';

const meta = (id: string) => ({ project: 'Storage', file: `${id}.html`, id });

// Reads what it finds, writes its name, and shows a JSON report in #out.
function htmlCanvas(name: string): string {
  return `<!DOCTYPE html><html><body><pre id="out">running</pre><script>
(async () => {
  const r = { before: localStorage.getItem('who'), kvBefore: await quilloDesk.storage.get('who') };
  localStorage.setItem('who', ${JSON.stringify(name)});
  localStorage.setItem('n', 5);
  await quilloDesk.storage.set('who', { name: ${JSON.stringify(name)}, tags: ['a', 'b'] });
  r.all = await quilloDesk.storage.getAll();
  r.length = localStorage.length;
  document.getElementById('out').textContent = JSON.stringify(r);
})().catch((e) => { document.getElementById('out').textContent = 'error ' + e.name + ': ' + e.message; });
</script></body></html>`;
}

const COMPONENT = `import { useEffect, useState } from 'react';
export default function App() {
  const [out, setOut] = useState('running');
  useEffect(() => {
    (async () => {
      const before = localStorage.getItem('visits');
      const kvBefore = await window.quilloDesk.storage.get('profile');
      localStorage.setItem('visits', String(Number(before || 0) + 1));
      await window.quilloDesk.storage.set('profile', { n: (kvBefore ? kvBefore.n : 0) + 1, at: new Date(0) });
      setOut(JSON.stringify({ before, kvBefore: kvBefore ? kvBefore.n : null, keys: await window.quilloDesk.storage.keys() }));
    })().catch((e) => setOut('error ' + e.message));
  }, []);
  return <pre id="out">{out}</pre>;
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

/** Shows a canvas; `fresh`: in a new frame element (the old one and its page are gone). */
async function show(code: string, id: string, fresh = false): Promise<void> {
  if (fresh) await host.page.evaluate(() => (window as unknown as { unmountCanvas(): void }).unmountCanvas());
  const from = fresh ? 0 : await host.messageCount();
  if (fresh) await host.page.evaluate(() => ((window as unknown as { frameMessages: unknown[] }).frameMessages.length = 0));
  await host.show(code, meta(id));
  await host.waitForMessage(['rendered', 'error'], from);
}

async function output(frame: Frame): Promise<unknown> {
  const handle = await frame.waitForFunction(() => {
    const text = document.getElementById('out')?.textContent;
    return text && text !== 'running' ? text : null;
  });
  const text = (await handle.jsonValue()) as string;
  return /^[[{]/.test(text) ? JSON.parse(text) : text;
}

const nested = async () => {
  const child = (await host.frame()).childFrames()[0];
  if (!child) throw new Error('no nested HTML frame');
  return child;
};

const hostStorage = () =>
  host.page.evaluate(() => Object.fromEntries(Object.keys(localStorage).filter((k) => k.startsWith('__cv__:')).sort().map((k) => [k, localStorage.getItem(k)])));

const frameOwnKeys = async () =>
  (await host.frame()).evaluate(() => {
    const real = window.__cvRealLocalStorage ?? localStorage;
    return Array.from({ length: real.length }, (_, i) => real.key(i)!).filter((k) => k.startsWith('__cv__:'));
  });

describe('canvas storage kept by the workbench page', () => {
  it('gives a component its data back in a new frame page', async () => {
    await show(COMPONENT, 'comp-1', true);
    expect(await output(await host.frame())).toEqual({ before: null, kvBefore: null, keys: ['profile'] });

    await show(COMPONENT, 'comp-1', true);
    expect(await output(await host.frame())).toEqual({ before: '1', kvBefore: 1, keys: ['profile'] });

    expect(await hostStorage()).toMatchObject({ '__cv__:comp-1:visits': '2' });
    expect(await frameOwnKeys()).toEqual([]);
    const databases = await host.page.evaluate(async () => (await indexedDB.databases()).map((d) => d.name));
    expect(databases).toContain('quillodesk:comp-1');
  });

  it('gives the nested HTML document its data back, and two canvases never meet', async () => {
    await show(htmlCanvas('A'), 'html-a', true);
    expect(await output(await nested())).toEqual({ before: null, all: { who: { name: 'A', tags: ['a', 'b'] } }, length: 2 });

    // Another canvas, shown next in the same renderer.
    await show(htmlCanvas('B'), 'html-b');
    expect(await output(await nested())).toEqual({ before: null, all: { who: { name: 'B', tags: ['a', 'b'] } }, length: 2 });

    // Canvas A in a new frame page finds its own data only.
    await show(htmlCanvas('A'), 'html-a', true);
    expect(await output(await nested())).toEqual({
      before: 'A',
      kvBefore: { name: 'A', tags: ['a', 'b'] },
      all: { who: { name: 'A', tags: ['a', 'b'] } },
      length: 2,
    });
    expect(await hostStorage()).toMatchObject({ '__cv__:html-a:who': 'A', '__cv__:html-a:n': '5', '__cv__:html-b:who': 'B' });
    expect(await frameOwnKeys()).toEqual([]);
    expect(await (await nested()).evaluate(() => window.__cvStoragePrefix)).toBe('__cv__:html-a:');
  });

  it('answers a frame that names another canvas or render with its own data only', async () => {
    await show(htmlCanvas('V'), 'victim', true);
    await output(await nested());
    // The attacker follows the victim in the same renderer and forges every epoch and key.
    const attacker = `export default function App() { return <p id="out">running</p>; }
const answers = [];
addEventListener('message', (e) => {
  if (e.source !== parent || !e.data || e.data.type !== 'storageResult' || !String(e.data.id).startsWith('forge')) return;
  answers.push(e.data);
  if (answers.length === 40) document.getElementById('out').textContent = JSON.stringify(answers);
});
for (let epoch = 0; epoch < 40; epoch++) {
  parent.postMessage({ type: 'storageWrite', epoch, seq: 1000 + epoch, op: 'set', name: 'who', value: 'pwned', storageKey: 'victim' }, '*');
  parent.postMessage({ type: 'storageRequest', id: 'forge' + epoch, epoch, op: 'getAll', storageKey: 'victim' }, '*');
}`;
    await show(attacker, 'attacker');
    const answers = (await output(await host.frame())) as Array<{ ok: boolean; value?: unknown; error?: { message: string } }>;
    expect(answers).toHaveLength(40);
    // The one epoch that is the attacker's own render gets the attacker's (empty) data.
    expect(answers.filter((a) => a.ok).map((a) => a.value)).toEqual([[]]);
    expect(answers.filter((a) => !a.ok).every((a) => a.error!.message === 'This canvas is no longer shown, so its storage cannot be read.')).toBe(true);

    const stored = await hostStorage();
    expect(stored['__cv__:victim:who']).toBe('V');
    expect(stored['__cv__:attacker:who']).toBe('pwned');

    await show(htmlCanvas('V2'), 'victim', true);
    expect(await output(await nested())).toMatchObject({ before: 'V', kvBefore: { name: 'V', tags: ['a', 'b'] } });
  });
});
