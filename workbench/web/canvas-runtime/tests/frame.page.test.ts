import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CANVAS_FRAME_SANDBOX } from '@quillo/common/frame/protocol';
import { startFrameHarness, type FrameHarness, type HostPage, type Recorded } from './frameHarness';

const HTML_RENDERED = { type: 'loadReport', report: { kind: 'html', dependencies: [], status: 'rendered', error: null } };

// An HTML canvas whose first script reports what it sees of its storage to the top page.
const STORAGE_PROBE = `<!DOCTYPE html>
<html><head><script>
(async () => {
  const r = { prefix: window.__cvStoragePrefix, compat: document.compatMode };
  r.before = localStorage.getItem('note');
  localStorage.setItem('note', 'set');
  r.lengthAfterSet = localStorage.length;
  r.firstKey = localStorage.key(0);
  r.realHasPrefixed = __cvRealLocalStorage.getItem(__cvStoragePrefix + 'note');
  r.kvBefore = await quilloDesk.storage.get('visits');
  await quilloDesk.storage.set('visits', { count: (r.kvBefore ? r.kvBefore.count : 0) + 1, tags: ['a', 'b'] });
  r.kvAll = await quilloDesk.storage.getAll();
  r.databases = (await indexedDB.databases()).map((d) => d.name).sort();
  top.postMessage({ probe: 'storage', r }, '*');
})();
</script></head><body><p>probe</p></body></html>`;

let harness: FrameHarness;

beforeAll(async () => {
  harness = await startFrameHarness();
});

afterAll(async () => {
  await harness?.close();
});

async function settle(host: HostPage): Promise<Recorded[]> {
  // A distinct empty render as a barrier: everything the frame posted before its `rendered`
  // belongs to the messages sent earlier.
  const before = (await host.received()).length;
  await host.send({ type: 'render', code: '', storageKey: `barrier-${before}-${Math.random()}` });
  const since = await host.waitFor((m) => m.type === 'rendered', before);
  const all = await host.received();
  return all.slice(0, all.length - since.length + since.findIndex((m) => m.type === 'rendered'));
}

describe('frame start-up and message acceptance', () => {
  it('posts ready exactly once, before anything else', async () => {
    const host = await harness.openHost();
    const all = await settle(host);
    expect(all).toEqual([{ type: 'ready' }]);
    await host.page.close();
  });

  it('loads nothing but its own page before the first component render', async () => {
    const start = harness.server.canvas.requests.length;
    const host = await harness.openHost();
    await host.send({ type: 'render', code: '<!doctype html><p>offline</p>', kind: 'html', storageKey: 'c' });
    await host.waitFor((m) => m.type === 'rendered', 1);
    const fetched = harness.server.canvas.requests.slice(start);
    expect(fetched.filter((p) => !['/canvas-runtime/index.html', '/canvas-runtime/bootstrap.js', '/canvas-runtime/tailwindcss.js', '/favicon.ico'].includes(p))).toEqual([]);
    await host.page.close();
  });

  it.each([
    ['served on the app origin', (h: FrameHarness) => h.server.app.url('/canvas-runtime/index.html'), 'runs only on'],
    ['opened as a top page', null, 'only inside the workbench page'],
  ])('does nothing when %s', async (_case, frameUrl, refusal) => {
    const page = await harness.browser.newPage();
    const refused = new Promise<string>((resolve) => {
      page.on('console', (message) => {
        if (message.type() === 'error' && message.text().includes('canvas frame')) resolve(message.text());
      });
    });
    const posted: unknown[] = [];
    await page.exposeFunction('recordPost', (data: unknown) => posted.push(data));
    if (frameUrl) {
      await page.goto(harness.server.app.url('/test/sibling.html'));
      await page.evaluate((src) => {
        addEventListener('message', (event) => (window as unknown as { recordPost(d: unknown): void }).recordPost(event.data));
        const frame = document.createElement('iframe');
        frame.src = src;
        document.body.appendChild(frame);
      }, frameUrl(harness));
    } else {
      await page.goto(harness.server.canvas.url('/canvas-runtime/index.html'));
    }
    expect(await refused).toContain(refusal);
    expect(posted).toEqual([]);
    await page.close();
  });

  it('ignores non-object data, unknown types and messages from other windows', async () => {
    const host = await harness.openHost();
    await host.send('render');
    await host.send(null);
    await host.send({ type: 'bogus', code: '' });
    // A sibling frame of the host and the HTML canvas's own nested frame both try to drive it.
    await host.page.evaluate((canvasOrigin) => {
      const sibling = (document.getElementById('sibling') as HTMLIFrameElement).contentWindow!;
      const target = (document.getElementById('canvas-iframe') as HTMLIFrameElement).contentWindow!;
      (sibling as unknown as { eval(s: string): void }).eval(`parent.frames[0].postMessage({ type: 'render', code: '', storageKey: 'sibling' }, ${JSON.stringify(canvasOrigin)})`);
      void target;
    }, harness.server.canvas.origin);
    const nested = `<!doctype html><script>parent.postMessage({ type: 'render', code: '', storageKey: 'nested' }, '*'); top.postMessage({ probe: 'nested-sent' }, '*');</script>`;
    await host.send({ type: 'render', code: nested, kind: 'html', storageKey: 'n' });
    await host.page.waitForFunction(() => (window as unknown as { others: { probe?: string }[] }).others.some((m) => m.probe === 'nested-sent'));

    const all = await settle(host);
    // Any accepted empty render would show as one more `rendered` before the barrier's.
    expect(all).toEqual([{ type: 'ready' }, HTML_RENDERED, { type: 'rendered' }]);
    await host.page.close();
  });
});

describe('sandbox of the nested HTML frame', () => {
  it('refuses a top navigation of an HTML canvas, and keeps scripts, storage and dialogs', async () => {
    const host = await harness.openHost();
    await host.page.evaluate(() => ((window as unknown as { marker: number }).marker = 1));
    host.page.on('dialog', (dialog) => void dialog.accept());
    const canvas = `<!doctype html><script>
      const r = { storage: typeof localStorage.setItem, kv: typeof quilloDesk.storage.get };
      r.confirmed = confirm('go on?');
      try { top.location.href = ${JSON.stringify(harness.server.app.url('/test/sibling.html'))}; r.navigation = 'no error'; } catch (e) { r.navigation = e.name; }
      top.postMessage({ probe: 'navigation', r }, '*');
    </script>`;
    await host.send({ type: 'render', code: canvas, kind: 'html', storageKey: 'nav' });
    await host.page.waitForFunction(() => (window as unknown as { others: { probe?: string }[] }).others.some((m) => m.probe === 'navigation'));
    await settle(host);
    const probe = (await host.others()).find((m) => (m as { probe?: string }).probe === 'navigation') as { r: Record<string, unknown> };
    expect(probe.r).toMatchObject({ storage: 'function', kv: 'function', confirmed: true });
    expect(await host.page.evaluate(() => [location.pathname, (window as unknown as { marker: number }).marker])).toEqual(['/test/host.html', 1]);
    await host.page.close();
  });
});

describe('render dispatch', () => {
  let host: HostPage;
  beforeAll(async () => {
    host = await harness.openHost();
  });
  afterAll(async () => {
    await host.page.close();
  });

  async function render(message: Record<string, unknown>): Promise<Recorded[]> {
    const before = (await host.received()).length;
    await host.send({ type: 'render', ...message });
    const since = await host.waitFor((m) => m.type === 'rendered' || m.type === 'error', before);
    return since;
  }

  it('answers empty code with rendered alone, and an equal render with nothing', async () => {
    expect(await render({ code: '', storageKey: 'e1' })).toEqual([{ type: 'rendered' }]);
    const before = (await host.received()).length;
    await host.send({ type: 'render', code: '', storageKey: 'e1' });
    await host.send({ type: 'render', code: null, storageKey: 'e1' });
    const all = await settle(host);
    expect(all.slice(before)).toEqual([]);
  });

  it('treats a missing and an empty storage key as "shared"', async () => {
    expect(await render({ code: '', storageKey: '' })).toEqual([{ type: 'rendered' }]);
    const before = (await host.received()).length;
    await host.send({ type: 'render', code: '' });
    await host.send({ type: 'render', code: '', storageKey: null });
    expect((await settle(host)).slice(before)).toEqual([]);
    expect(await host.frame().evaluate(() => window.__cvStoragePrefix)).toMatch(/^__cv__:barrier-/);
  });

  it('renders equal code under another key again, and the same code and key once', async () => {
    const page = '<!doctype html><p>same</p>';
    expect(await render({ code: page, kind: 'html', storageKey: 'k1' })).toEqual([HTML_RENDERED, { type: 'rendered' }]);
    let before = (await host.received()).length;
    await host.send({ type: 'render', code: page, kind: 'html', storageKey: 'k1' });
    expect((await settle(host)).slice(before)).toEqual([]);

    expect(await render({ code: page, kind: 'html', storageKey: 'k1' })).toEqual([HTML_RENDERED, { type: 'rendered' }]);
    expect(await render({ code: page, kind: 'html', storageKey: 'k2' })).toEqual([HTML_RENDERED, { type: 'rendered' }]);

    // reset forgets the last render: the same code and key render afresh.
    before = (await host.received()).length;
    await host.send({ type: 'reset' });
    expect(await render({ code: page, kind: 'html', storageKey: 'k2' })).toEqual([HTML_RENDERED, { type: 'rendered' }]);
    expect((await host.received()).length).toBe(before + 2);
  });

  it.each([
    ['no kind, blank lines then a doctype', { code: '\n\n  <!DOCTYPE html>\n<p>x</p>' }, 'html'],
    ['no kind, an html start tag', { code: '<html><body>x</body></html>' }, 'html'],
    ['kind html, whatever the code', { code: 'mountText("not html");', kind: 'html' }, 'html'],
    ['no kind, a div start tag', { code: '<div>x</div>' }, 'component'],
    ['kind component, a doctype', { code: '<!doctype html><p>x</p>', kind: 'component' }, 'component'],
    ['an unknown kind', { code: 'mountText("unknown kind"); ctx.post({ type: "rendered" });', kind: 'widget' }, 'component'],
  ])('%s takes the %s path', async (_name, message, path) => {
    const since = await render({ storageKey: `kind-${_name}`, ...message });
    const report = since.find((m) => m.type === 'loadReport') as { report: { kind: string } } | undefined;
    if (path === 'html') expect(since).toEqual([HTML_RENDERED, { type: 'rendered' }]);
    else expect(report?.report.kind ?? 'component').toBe('component');
    expect(since.some((m) => m.type === 'loadingLibs')).toBe(false);
  });

  it('reports a component path failure that escapes the pipeline as loadReport then error', async () => {
    const since = await render({ code: 'throw new Error("pipeline broke")', kind: 'component', storageKey: 'throws' });
    expect(since).toEqual([
      { type: 'loadReport', report: { kind: 'component', dependencies: [], status: 'error', error: 'pipeline broke' } },
      { type: 'error', message: 'pipeline broke' },
    ]);
  });

  it('places an HTML canvas in the nested frame, shim first and in standards mode', async () => {
    await render({ code: '<!doctype html><html><body><p id="x">hello</p></body></html>', kind: 'html', storageKey: 'place' });
    const frame = host.frame();
    const nested = frame.locator('#root > iframe#canvas-html-iframe');
    expect(await nested.getAttribute('title')).toBe('Canvas HTML document');
    expect(await nested.getAttribute('style')).toBe('width:100%;height:100%;border:0;display:block;');
    expect(await nested.getAttribute('sandbox')).toBe(CANVAS_FRAME_SANDBOX);
    const srcdoc = (await nested.getAttribute('srcdoc'))!;
    expect(srcdoc.startsWith('<!doctype html><script>(function')).toBe(true);
    expect(srcdoc.endsWith('<html><body><p id="x">hello</p></body></html>')).toBe(true);
    expect(await frame.evaluate(() => [document.documentElement.style.height, document.body.style.height, document.getElementById('root')!.style.height])).toEqual(['100%', '100%', '100%']);
    const inner = frame.childFrames()[0];
    await inner.waitForSelector('#x');
    expect(await inner.evaluate(() => document.compatMode)).toBe('CSS1Compat');
    // A page without a doctype gets the shim in front of everything.
    await render({ code: '<p id="y">fragment</p>', kind: 'html', storageKey: 'place' });
    expect((await frame.locator('#canvas-html-iframe').getAttribute('srcdoc'))!.startsWith('<script>(function')).toBe(true);
  });

  it('swaps between component and HTML canvases cleanly', async () => {
    await render({ code: 'mountText("comp A"); ctx.post({ type: "rendered" });', kind: 'component', storageKey: 'swap' });
    const frame = host.frame();
    expect(await frame.locator('#root').innerHTML()).toBe('<div class="scripted-component">comp A</div>');

    await render({ code: '<!doctype html><p>page</p>', kind: 'html', storageKey: 'swap' });
    expect(await frame.evaluate(() => Array.from(document.getElementById('root')!.children, (c) => c.id || c.className))).toEqual(['canvas-html-iframe']);

    await render({ code: 'mountText("comp B"); ctx.post({ type: "rendered" });', kind: 'component', storageKey: 'swap' });
    expect(await frame.locator('#root').innerHTML()).toBe('<div class="scripted-component">comp B</div>');

    expect(await render({ code: '', storageKey: 'swap' })).toEqual([{ type: 'rendered' }]);
    expect(await frame.locator('#root').innerHTML()).toBe('');
  });

  it('never lets an overtaken render post or count as current', async () => {
    const slow = `await sleep(400); mark({ slow: true, current: ctx.isCurrent() }); if (ctx.isCurrent()) mountText("stale");
      ctx.post({ type: "loadReport", report: { kind: "component", dependencies: [], status: "rendered", error: null } }); ctx.post({ type: "rendered" });`;
    const before = (await host.received()).length;
    await host.send({ type: 'render', code: slow, kind: 'component', storageKey: 'race' });
    await host.send({ type: 'render', code: '<!doctype html><p>newer</p>', kind: 'html', storageKey: 'race2' });
    const since = await host.waitFor((m) => m.type === 'test-mark', before);
    expect(since).toEqual([HTML_RENDERED, { type: 'rendered' }, { type: 'test-mark', slow: true, current: false }]);
    const frame = host.frame();
    expect(await frame.evaluate(() => Array.from(document.getElementById('root')!.children, (c) => c.id || c.className))).toEqual(['canvas-html-iframe']);
    expect(await frame.evaluate(() => window.__cvStoragePrefix)).toBe('__cv__:race2:');
    // Nothing of the old render trails in later either.
    expect((await settle(host)).slice(before + 3)).toEqual([]);
  });

  it('lets reset overtake a component render under way', async () => {
    const slow = `await sleep(300); mark({ afterReset: ctx.isCurrent() }); ctx.post({ type: "rendered" });`;
    const before = (await host.received()).length;
    await host.send({ type: 'render', code: slow, kind: 'component', storageKey: 'reset-race' });
    await host.send({ type: 'reset' });
    expect(await host.waitFor((m) => m.type === 'test-mark', before)).toEqual([{ type: 'test-mark', afterReset: false }]);
  });
});

describe('error forwarding', () => {
  let host: HostPage;
  beforeAll(async () => {
    host = await harness.openHost();
  });
  afterAll(async () => {
    await host.page.close();
  });

  it.each([
    ['an uncaught error', 'setTimeout(() => { throw new Error("boom"); });', /boom/],
    ['an unhandled rejection with a message', 'Promise.reject(new Error("nope"));', /^nope$/],
    ['an unhandled rejection without a reason', 'Promise.reject();', /^undefined$/],
    ['an unhandled rejection with a plain value', 'Promise.reject(42);', /^42$/],
    ['an error event without any message', 'dispatchEvent(new ErrorEvent("error", { message: "" }));', /^Unknown iframe error$/],
    ['an error event with only an error object', 'dispatchEvent(new ErrorEvent("error", { message: "", error: new Error("inner") }));', /^inner$/],
  ])('forwards %s at once', async (name, code, text) => {
    const before = (await host.received()).length;
    await host.send({ type: 'render', code: `ctx.post({ type: "rendered" }); ${code}`, kind: 'component', storageKey: `errors ${name}` });
    const since = await host.waitFor((m) => m.type === 'error', before);
    expect(since.filter((m) => m.type === 'error')).toEqual([{ type: 'error', message: expect.stringMatching(text) }]);
  });

  it('does not forward errors of an HTML canvas', async () => {
    const before = (await host.received()).length;
    const page = '<!doctype html><script>top.postMessage({ probe: "before-throw" }, "*"); throw new Error("inside the canvas");</script>';
    await host.send({ type: 'render', code: page, kind: 'html', storageKey: 'html-errors' });
    await host.page.waitForFunction(() => (window as unknown as { others: { probe?: string }[] }).others.some((m) => m.probe === 'before-throw'));
    expect((await settle(host)).slice(before)).toEqual([HTML_RENDERED, { type: 'rendered' }]);
  });
});

describe('per-canvas storage', () => {
  async function probeNested(host: HostPage, storageKey?: string): Promise<Record<string, unknown>> {
    const count = async () => (await host.others()).filter((m) => (m as { probe?: string }).probe === 'storage').length;
    const seen = await count();
    await host.send({ type: 'render', code: STORAGE_PROBE, storageKey });
    await host.page.waitForFunction(
      (n) => (window as unknown as { others: { probe?: string }[] }).others.filter((m) => m.probe === 'storage').length > n,
      seen,
    );
    const probes = (await host.others()).filter((m) => (m as { probe?: string }).probe === 'storage') as { r: Record<string, unknown> }[];
    return probes[probes.length - 1].r;
  }

  it('gives the nested HTML document its own storage before its first script runs', async () => {
    const host = await harness.openHost();
    // A key of the page that shares the canvas origin's real storage.
    await host.frame().evaluate(() => localStorage.setItem('tovik_canvases_v2', '[]'));

    const c1 = await probeNested(host, 'c1');
    expect(c1).toEqual({
      prefix: '__cv__:c1:',
      compat: 'CSS1Compat',
      before: null,
      lengthAfterSet: 1,
      firstKey: 'note',
      realHasPrefixed: 'set',
      kvBefore: undefined,
      kvAll: { visits: { count: 1, tags: ['a', 'b'] } },
      databases: ['quillodesk:c1'],
    });

    const c2 = await probeNested(host, 'c2');
    expect(c2).toMatchObject({ prefix: '__cv__:c2:', before: null, lengthAfterSet: 1, kvBefore: undefined, kvAll: { visits: { count: 1, tags: ['a', 'b'] } } });

    const again = await probeNested(host, 'c1');
    expect(again).toMatchObject({ prefix: '__cv__:c1:', before: 'set', kvBefore: { count: 1, tags: ['a', 'b'] }, kvAll: { visits: { count: 2, tags: ['a', 'b'] } } });

    const shared = await probeNested(host, undefined);
    expect(shared).toMatchObject({ prefix: '__cv__:shared:', before: null });
    expect(shared.databases).toEqual(['quillodesk:c1', 'quillodesk:c2', 'quillodesk:shared']);

    // The real storage kept the host key and one prefixed entry per canvas.
    const real = await host.frame().evaluate(() => {
      const store = window.__cvRealLocalStorage!;
      return Array.from({ length: store.length }, (_, i) => store.key(i)!).sort();
    });
    expect(real.filter((k) => !k.startsWith('__cv__:barrier'))).toEqual(['__cv__:c1:note', '__cv__:c2:note', '__cv__:shared:note', 'tovik_canvases_v2']);
    await host.page.close();
  });

  it('installs both mechanisms on the frame window for components too', async () => {
    const host = await harness.openHost();
    await host.frame().evaluate(() => localStorage.setItem('tovik_canvases_v2', '[]'));
    const code = `
      localStorage.clear();
      await quilloDesk.storage.clear();
      localStorage.setItem('k', 5);
      await quilloDesk.storage.set('obj', { name: 'n', tags: ['t'] });
      mark({
        prefix: window.__cvStoragePrefix,
        k: localStorage.getItem('k'),
        length: localStorage.length,
        realLength: window.__cvRealLocalStorage.length > localStorage.length,
        obj: await quilloDesk.storage.get('obj'),
        keys: await quilloDesk.storage.keys(),
        removed: await quilloDesk.storage.remove('absent'),
        key: ctx.storageKey,
      });
      localStorage.clear();
      mark({ afterClear: localStorage.length, hostKey: window.__cvRealLocalStorage.getItem('tovik_canvases_v2') });
      ctx.post({ type: 'rendered' });`;
    await host.send({ type: 'render', code, kind: 'component' });
    const since = await host.waitFor((m) => m.type === 'rendered', 1);
    expect(since.filter((m) => m.type === 'test-mark')).toEqual([
      { type: 'test-mark', prefix: '__cv__:shared:', k: '5', length: 1, realLength: true, obj: { name: 'n', tags: ['t'] }, keys: ['obj'], removed: true, key: 'shared' },
      { type: 'test-mark', afterClear: 0, hostKey: '[]' },
    ]);
    await host.page.close();
  });
});

describe('storage kept by the host', () => {
  it('starts the nested document from the snapshot and relays its writes and requests under the render epoch', async () => {
    const host = await harness.openHost();
    await host.send({ type: 'storageSnapshot', epoch: 7, storageKey: 'hk', items: [['note', 'from host </script>\u2028']], seq: 0 });
    const page = `<!doctype html><script>
      (async () => {
        const seen = localStorage.getItem('note');
        localStorage.setItem('note', 'changed');
        const got = await quilloDesk.storage.get('x');
        top.postMessage({ probe: 'hk', seen, got, prefix: __cvStoragePrefix }, '*');
      })().catch((e) => top.postMessage({ probe: 'hk', error: e.message }, '*'));
    </script>`;
    await host.send({ type: 'render', code: page, kind: 'html', storageKey: 'hk' });
    const since = await host.waitFor((m) => m.type === 'storageRequest', 1);
    const request = since.find((m) => m.type === 'storageRequest')!;
    expect(request).toEqual({ type: 'storageRequest', id: expect.stringMatching(/^relay:/), op: 'get', key: 'x', epoch: 7 });

    // A sibling window posing as the nested document is not relayed.
    await host.page.evaluate((canvasOrigin) => {
      const sibling = (document.getElementById('sibling') as HTMLIFrameElement).contentWindow as unknown as { eval(s: string): void };
      sibling.eval(`parent.frames[0].postMessage({ type: 'storageWrite', op: 'set', name: 'sib', value: 'x' }, ${JSON.stringify(canvasOrigin)})`);
    }, harness.server.canvas.origin);

    await host.send({ type: 'storageResult', id: request.id, ok: true, value: { deep: [1] } });
    await host.page.waitForFunction(() => (window as unknown as { others: { probe?: string }[] }).others.some((m) => m.probe === 'hk'));
    expect((await host.others()).find((m) => (m as { probe?: string }).probe === 'hk')).toEqual({
      probe: 'hk',
      seen: 'from host </script>\u2028',
      got: { deep: [1] },
      prefix: '__cv__:hk:',
    });

    const all = await settle(host);
    expect(all.map((m) => m.type)).toEqual(['ready', 'storageBound', 'loadReport', 'rendered', 'storageWrite', 'storageRequest']);
    expect(all.filter((m) => m.type === 'storageBound' || m.type === 'storageWrite')).toEqual([
      { type: 'storageBound', epoch: 7 },
      { type: 'storageWrite', op: 'set', name: 'note', value: 'changed', epoch: 7, seq: 1 },
    ]);
    // Nothing of the canvas went into the frame's own (session-only) storage.
    expect(await host.frame().evaluate(() => window.__cvRealLocalStorage!.getItem('__cv__:hk:note'))).toBeNull();
    await host.page.close();
  });

  it('rejects the key-value call of a component with the host error, and falls back to its own storage without a snapshot', async () => {
    const host = await harness.openHost();
    await host.send({ type: 'storageSnapshot', epoch: 3, storageKey: 'c', items: [['a', '1']], seq: 0 });
    const code = `
      mark({ a: localStorage.getItem('a') });
      const failing = quilloDesk.storage.set('k', 1).catch((e) => mark({ name: e.name, message: e.message }));
      ctx.post({ type: 'rendered' });
      await failing;`;
    await host.send({ type: 'render', code, kind: 'component', storageKey: 'c' });
    const since = await host.waitFor((m) => m.type === 'storageRequest', 1);
    const request = since.find((m) => m.type === 'storageRequest')!;
    expect(request).toMatchObject({ op: 'set', key: 'k', value: 1, epoch: 3, id: expect.stringMatching(/^kv:/) });
    await host.send({ type: 'storageResult', id: request.id, ok: false, error: { name: 'QuotaExceededError', message: 'full' } });
    await host.waitFor((m) => m.type === 'test-mark' && m.name !== undefined, 1);

    // The next render comes without a snapshot: the frame's own storage, as for the share-view page.
    await host.send({ type: 'render', code: 'mark({ a: localStorage.getItem("a"), prefix: window.__cvStoragePrefix }); ctx.post({ type: "rendered" });', kind: 'component', storageKey: 'c' });
    const marks = (await settle(host)).filter((m) => m.type === 'test-mark');
    expect(marks).toEqual([
      { type: 'test-mark', a: '1' },
      { type: 'test-mark', name: 'QuotaExceededError', message: 'full' },
      { type: 'test-mark', a: null, prefix: '__cv__:c:' },
    ]);
    await host.page.close();
  });

  it('gives a nested document that reloads itself the entries as they are now, not the render-time snapshot', async () => {
    const host = await harness.openHost();
    await host.send({ type: 'storageSnapshot', epoch: 1, storageKey: 'reload', items: [['note', 'old']], seq: 0 });
    const page = `<!doctype html><script>
      if (localStorage.getItem('reloaded') === null) {
        localStorage.removeItem('note');
        localStorage.setItem('reloaded', '1');
        location.reload();
      } else {
        top.postMessage({ probe: 'reload', note: localStorage.getItem('note'), reloaded: localStorage.getItem('reloaded'), length: localStorage.length }, '*');
      }
    </script>`;
    await host.send({ type: 'render', code: page, kind: 'html', storageKey: 'reload' });
    await host.page.waitForFunction(() => (window as unknown as { others: { probe?: string }[] }).others.some((m) => m.probe === 'reload'));
    expect((await host.others()).find((m) => (m as { probe?: string }).probe === 'reload')).toEqual({ probe: 'reload', note: null, reloaded: '1', length: 1 });
    await host.page.close();
  });
});
