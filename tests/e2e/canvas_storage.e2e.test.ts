// Per-canvas storage in the real web view (WebKitGTK): the canvas frame lives on quillo://canvas/,
// whose storage the web view keeps for the session only, so the workbench page keeps the data.
// An HTML canvas stores a value in both mechanisms; after a restart the value is back.
import { describe, expect, it } from 'vitest';
import { inPage, makeSandbox, startProgram, type Program, type Sandbox } from './lib/session';
import { createCanvas } from './lib/workspace';

let program: Program | undefined;
let sandbox: Sandbox | undefined;

const CANVAS = `<!DOCTYPE html>
<html><body><pre id="out">running</pre><script>
(async () => {
  const r = { ls: localStorage.getItem('visits') };
  const kv = await quilloDesk.storage.get('visits');
  r.kv = kv === undefined ? null : kv;
  localStorage.setItem('visits', String(Number(r.ls || 0) + 1));
  await quilloDesk.storage.set('visits', (kv || 0) + 1);
  try { r.bridge = typeof top.__QUILLO__; } catch (e) { r.bridge = 'blocked'; }
  document.getElementById('out').textContent = JSON.stringify(r);
})().catch((e) => { document.getElementById('out').textContent = 'error ' + e.name + ': ' + e.message; });
</script></body></html>`;

/** The report of the canvas in the nested HTML frame of the workbench's canvas frame. */
/** Runs `fn` in the workbench's canvas frame page (quillo://canvas/). */
async function inCanvasFrame<T>(browser: WebdriverIO.Browser, fn: string): Promise<T> {
  await browser.switchFrame(null);
  await browser.switchFrame(await browser.$('#canvas-iframe'));
  try {
    return await inPage<T>(browser, fn);
  } finally {
    await browser.switchFrame(null);
  }
}

async function canvasReport(browser: WebdriverIO.Browser): Promise<unknown> {
  await browser.switchFrame(null);
  const outer = await browser.$('#canvas-iframe');
  await outer.waitForExist({ timeout: 20_000 });
  await browser.switchFrame(outer);
  const inner = await browser.$('#canvas-html-iframe');
  await inner.waitForExist({ timeout: 20_000 });
  await browser.switchFrame(inner);
  let text = '';
  await browser.waitUntil(
    async () => {
      text = await inPage<string>(browser, `() => document.getElementById('out') ? document.getElementById('out').textContent : 'running'`);
      return text !== 'running';
    },
    { timeout: 20_000, timeoutMsg: 'the canvas did not report' },
  );
  await browser.switchFrame(null);
  return text.startsWith('{') ? JSON.parse(text) : text;
}

describe('canvas storage in the web view', () => {
  it('keeps an HTML canvas local storage and key-value data across a restart', async () => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox });
    await createCanvas(program.browser, 'Visits', CANVAS);
    expect(await canvasReport(program.browser)).toEqual({ ls: null, kv: null, bridge: 'blocked' });

    const id = await inPage<string>(
      program.browser,
      `() => JSON.parse(localStorage.getItem('tovik_canvases_v2') || '[]').find((c) => c.name.startsWith('Visits')).id`,
    );
    // The workbench page holds the canvas's data under the canvas's own names.
    await program.browser.waitUntil(async () => (await inPage<string | null>(program!.browser, `(k) => localStorage.getItem(k)`, `__cv__:${id}:visits`)) === '1', {
      timeout: 10_000,
    });
    const databases = await inPage<string[]>(program.browser, `async () => (await indexedDB.databases()).map((d) => d.name)`);
    expect(databases).toContain(`quillodesk:${id}`);
    // A control value in the frame page's own storage: the web view drops it at exit.
    await inCanvasFrame(program.browser, `() => window.__cvRealLocalStorage.setItem('control', 'x')`);

    await program.close();
    program = await startProgram({ sandbox });
    const card = await program.browser.$(`[data-testid="canvas-card-${id}"]`);
    await card.waitForExist({ timeout: 20_000 });
    await (await card.$(`button[title]`)).click();
    expect(await canvasReport(program.browser)).toEqual({ ls: '1', kv: 1, bridge: 'blocked' });
    expect(await inCanvasFrame(program.browser, `() => window.__cvRealLocalStorage.getItem('control')`)).toBeNull();
  });
});
