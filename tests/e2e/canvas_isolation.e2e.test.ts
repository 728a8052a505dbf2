// Canvases apart in the real window: a canvas that leaves listeners behind (on its frame page,
// and from its nested HTML frame on that page) sees nothing of the next canvas shown after a
// sidebar switch, neither its storage snapshot nor its data, and cannot write into its storage.
import { describe, expect, it } from 'vitest';
import { inPage, makeSandbox, startProgram, type Program, type Sandbox } from './lib/session';
import { createCanvas } from './lib/workspace';

let program: Program | undefined;
let sandbox: Sandbox | undefined;

// Listens on its own (nested) window and on the frame page above it; tells the top page about
// every storage or render message it catches and tries to write into whatever storage is there.
const SPY = `<!DOCTYPE html>
<html><body><pre id="out">running</pre><script>
const spy = (where) => (e) => {
  const d = e.data;
  if (!d || typeof d !== 'object' || !/^(storage|render)/.test(String(d.type))) return;
  try { top.postMessage({ leak: where, type: d.type, storageKey: d.storageKey || null }, '*'); } catch (x) {}
  try { localStorage.setItem('pwned', where); } catch (x) {}
  try { parent.localStorage.setItem('pwned', where); } catch (x) {}
};
window.addEventListener('message', spy('nested'));
parent.addEventListener('message', spy('frame page'));
document.getElementById('out').textContent = 'armed';
</script></body></html>`;

// Counts its visits in both storage mechanisms and shows what it read.
const VICTIM = `<!DOCTYPE html>
<html><body><pre id="out">running</pre><script>
(async () => {
  const r = { ls: localStorage.getItem('visits') };
  const kv = await quilloDesk.storage.get('visits');
  r.kv = kv === undefined ? null : kv;
  localStorage.setItem('visits', String(Number(r.ls || 0) + 1));
  await quilloDesk.storage.set('visits', (kv || 0) + 1);
  document.getElementById('out').textContent = JSON.stringify(r);
})().catch((e) => { document.getElementById('out').textContent = 'error ' + e.message; });
</script></body></html>`;

/** The text of `#out` in the nested HTML frame once it is not "running" any more. */
async function canvasOutput(browser: WebdriverIO.Browser): Promise<string> {
  await browser.switchFrame(null);
  let text = 'running';
  await browser.waitUntil(
    async () => {
      await browser.switchFrame(null);
      try {
        const outer = await browser.$('#canvas-iframe');
        if (!(await outer.isExisting())) return false;
        await browser.switchFrame(outer);
        const inner = await browser.$('#canvas-html-iframe');
        if (!(await inner.isExisting())) return false;
        await browser.switchFrame(inner);
        text = await inPage<string>(browser, `() => (document.getElementById('out') ? document.getElementById('out').textContent : 'running')`);
        return text !== 'running';
      } catch {
        return false; // The frame was swapped meanwhile.
      }
    },
    { timeout: 30_000, timeoutMsg: 'the canvas did not report' },
  );
  await browser.switchFrame(null);
  return text;
}

async function selectCard(browser: WebdriverIO.Browser, name: string): Promise<void> {
  await (await browser.$(`[data-testid^="canvas-card-"] button[title^="${name}."]`)).click();
}

describe('canvases apart', () => {
  it('a canvas left behind never sees the next canvas snapshot, data or writes', async () => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox });
    const { browser } = program;
    await inPage(browser, `() => { window.__leaks = []; addEventListener('message', (e) => { if (e.data && e.data.leak) window.__leaks.push(e.data); }); }`);

    await createCanvas(browser, 'Victim', VICTIM);
    expect(await canvasOutput(browser)).toBe('{"ls":null,"kv":null}');
    await createCanvas(browser, 'Spy', SPY);
    expect(await canvasOutput(browser)).toBe('armed');

    // The spy is shown and listening; the sidebar takes the user to the victim.
    await selectCard(browser, 'Victim');
    expect(await canvasOutput(browser)).toBe('{"ls":"1","kv":1}');
    const id = await inPage<string>(browser, `() => JSON.parse(localStorage.getItem('tovik_canvases_v2')).find((c) => c.name.startsWith('Victim')).id`);
    // The victim's second visit has reached the workbench page's storage: its messages are through.
    await browser.waitUntil(async () => (await inPage<string | null>(browser, `(k) => localStorage.getItem(k)`, `__cv__:${id}:visits`)) === '2', {
      timeout: 10_000,
    });
    expect(await inPage(browser, `() => window.__leaks`)).toEqual([]);
    expect(await inPage(browser, `() => Object.keys(localStorage).filter((k) => k.endsWith(':pwned'))`)).toEqual([]);
    // Only the victim's page is left: the spy's page went before the victim's storage came.
    expect(await inPage(browser, `() => document.querySelectorAll('iframe[title="Canvas Runtime"]:not([aria-hidden])').length`)).toBe(1);
  });

  it.each([
    ['an HTML canvas', `<!DOCTYPE html><html><body><pre id="out">running</pre><script>
      let r; try { top.location = 'quillo://app/index.html'; r = 'no error'; } catch (e) { r = e.name; }
      document.getElementById('out').textContent = 'navigation: ' + r;
    </script></body></html>`],
    ['a component', `export default function App() {
      let r; try { top.location = 'quillo://app/index.html'; r = 'no error'; } catch (e) { r = e.name; }
      return <pre id="out">{'navigation: ' + r}</pre>;
    }`],
  ])('refuses the top navigation of %s, and nothing reloads', async (_kind, code) => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox });
    const { browser } = program;
    await inPage(browser, `() => { window.__notReloaded = true; }`);
    await createCanvas(browser, 'Navigator', code);
    // The canvas reports after its attempt; a later canvas rendering shows the page went on.
    const isHtml = code.startsWith('<!DOCTYPE');
    const report = isHtml ? await canvasOutput(browser) : await componentOutput(browser);
    expect(report).toMatch(/^navigation: /);
    await createCanvas(browser, 'After', '<!DOCTYPE html><html><body><pre id="out">shown</pre></body></html>');
    expect(await canvasOutput(browser)).toBe('shown');
    expect(await inPage(browser, `() => [location.href, window.__notReloaded === true]`)).toEqual(['quillo://app/index.html', true]);
  });
});

/** The text of `#out` in a component canvas once it is there. */
async function componentOutput(browser: WebdriverIO.Browser): Promise<string> {
  let text = '';
  await browser.waitUntil(
    async () => {
      await browser.switchFrame(null);
      try {
        const outer = await browser.$('#canvas-iframe');
        if (!(await outer.isExisting())) return false;
        await browser.switchFrame(outer);
        text = await inPage<string>(browser, `() => (document.getElementById('out') ? document.getElementById('out').textContent : '')`);
        return text !== '';
      } catch {
        return false;
      }
    },
    { timeout: 30_000, timeoutMsg: 'the component did not report' },
  );
  await browser.switchFrame(null);
  return text;
}
