import { existsSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { enterCanvasFrame, inPage, makeSandbox, startProgram, type Program, type Sandbox } from './lib/session';

let program: Program | undefined;
let sandbox: Sandbox | undefined;

describe('workbench window', () => {
  it('opens on its start page with the bridge in the top frame', async () => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox });
    const { browser } = program;
    expect(await browser.getUrl()).toBe('quillo://app/index.html');
    expect(await browser.getTitle()).toBe('ZOQ Apps');
    expect(await inPage(browser, `() => typeof window.__QUILLO__.invoke`)).toBe('function');
    expect(await inPage(browser, `() => window.__QUILLO__.invoke('app.getName')`)).toBe('ZOQ Apps');
  });

  it('serves every response with its content type as a header: both hosts and local files', async () => {
    sandbox = makeSandbox();
    const picture = path.join(sandbox.home, 'dot.png');
    writeFileSync(picture, Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==', 'base64'));
    program = await startProgram({ sandbox });
    const types = await inPage<[string | null, string][]>(
      program.browser,
      `async (file) => Promise.all(['/favicon.svg', 'quillo://canvas/canvas-runtime/index.html', window.__QUILLO__.convertFileSrc(file)].map(async (url) => {
        const response = await fetch(url);
        return [response.headers.get('content-type'), (await response.blob()).type];
      }))`,
      picture,
    );
    expect(types).toEqual([
      ['image/svg+xml', 'image/svg+xml'],
      [expect.stringMatching(/^text\/html/), expect.stringMatching(/^text\/html/)],
      ['image/png', 'image/png'],
    ]);
  });

  it('keeps localStorage and IndexedDB across a restart', async () => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox });
    await inPage(
      program.browser,
      `() => new Promise((resolve, reject) => {
        localStorage.setItem('e2e-key', 'kept');
        const open = indexedDB.open('e2e-db', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('kv');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction('kv', 'readwrite');
          tx.objectStore('kv').put('also kept', 'k');
          tx.oncomplete = () => { open.result.close(); resolve(null); };
          tx.onerror = () => reject(tx.error);
        };
      })`,
    );
    await program.close();

    program = await startProgram({ sandbox });
    const stored = await inPage<[string | null, string | null]>(
      program.browser,
      `() => new Promise((resolve, reject) => {
        const open = indexedDB.open('e2e-db', 1);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const get = open.result.transaction('kv').objectStore('kv').get('k');
          get.onsuccess = () => resolve([localStorage.getItem('e2e-key'), get.result ?? null]);
          get.onerror = () => reject(get.error);
        };
      })`,
    );
    expect(stored).toEqual(['kept', 'also kept']);
  });

  it('delivers every event of a command before its answer', async () => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox });
    const result = await inPage<{ seen: number; answer: unknown; inOrder: boolean }>(
      program.browser,
      `async () => {
        const seen = [];
        const unlisten = await window.__QUILLO__.listen('test-burst', (e) => seen.push(e.payload));
        const answer = await window.__QUILLO__.invoke('__test.emitBurst', { count: 5000 });
        const count = seen.length;
        unlisten();
        return { seen: count, answer, inOrder: seen.every((v, i) => v === i) };
      }`,
    );
    expect(result).toEqual({ seen: 5000, answer: 5000, inOrder: true });
  });

  it('refuses malformed bridge calls with an error text', async () => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox });
    const errors = await inPage<string[]>(
      program.browser,
      `async () => {
        const out = [];
        for (const [command, args] of [['no_such_command', {}], ['fs.noSuchCall', {}], ['', {}]]) {
          try { await window.__QUILLO__.invoke(command, args); out.push('resolved'); }
          catch (e) { out.push(typeof e); }
        }
        return out;
      }`,
    );
    expect(errors).toEqual(['string', 'string', 'string']);
  });
});

describe('canvas origin boundary', () => {
  it('gives a canvas frame no way to the native side', async () => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox });
    const { browser } = program;
    const marker = path.join(sandbox.home, 'written-by-frame.txt');
    await enterCanvasFrame(browser, 'probe');
    const probe = await inPage<Record<string, string>>(
      browser,
      `async (marker) => {
        const out = {};
        try { out.parentBridge = typeof parent.__QUILLO__; } catch (e) { out.parentBridge = 'blocked'; }
        out.ownBridge = typeof window.__QUILLO__;
        const handlers = window.webkit && window.webkit.messageHandlers;
        out.handlers = handlers ? Object.keys(handlers).join(',') || 'none' : 'none';
        // Whatever handler names exist, try to write a file through each of them.
        for (const name of ['quillo', 'bridge', 'external', 'ipc']) {
          try {
            handlers && handlers[name] && handlers[name].postMessage(JSON.stringify({ id: 1, command: 'fs.writeTextFile', args: { path: marker, contents: 'x' } }));
          } catch (e) {}
        }
        try { top.location.href = 'https://example.invalid/'; out.topNavigation = 'attempted'; } catch (e) { out.topNavigation = 'blocked'; }
        return out;
      }`,
      marker,
    );
    expect(probe.parentBridge).toBe('blocked');
    expect(probe.ownBridge).toBe('undefined');
    await browser.switchFrame(null);
    // WebKit refuses this cross-site top navigation itself, before the shell's policy is asked,
    // so no refusal can be waited for: give it the time a navigation would take to start.
    await browser.pause(500);
    expect(await browser.getUrl()).toBe('quillo://app/index.html');
    expect(existsSync(marker)).toBe(false);
  });
});

describe('clipboard grant', () => {
  it('lets the workbench page read what another program copied, never a canvas frame', async () => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox });
    const { browser } = program;
    await inPage(browser, `() => window.__QUILLO__.invoke('clipboard.writeText', { text: 'copied elsewhere' })`);
    // A click gives each read the user gesture a clipboard read needs.
    const readOnClick = `() => {
      const button = document.createElement('button');
      button.id = 'read';
      button.textContent = 'read';
      button.style.cssText = 'position:fixed;left:0;top:0;z-index:2147483647';
      button.onclick = () => navigator.clipboard.readText().then(
        (text) => (window.readResult = 'read: ' + text),
        (e) => (window.readResult = 'refused: ' + e.name));
      document.body.appendChild(button);
    }`;
    const result = async () => {
      await (await browser.$('#read')).click();
      await browser.waitUntil(async () => (await browser.execute(() => typeof (window as any).readResult)) === 'string', {
        timeout: 10_000,
        timeoutMsg: 'the clipboard read did not settle',
      });
      return browser.execute(() => (window as any).readResult as string);
    };

    await inPage(browser, readOnClick);
    expect(await result()).toBe('read: copied elsewhere');

    await inPage(
      browser,
      `() => new Promise((resolve) => {
        const frame = document.createElement('iframe');
        frame.id = 'probe';
        frame.style.cssText = 'position:fixed;left:0;top:0;z-index:2147483647';
        frame.src = 'quillo://canvas/canvas-runtime/index.html';
        frame.onload = () => resolve(null);
        document.body.appendChild(frame);
      })`,
    );
    await browser.switchFrame(await browser.$('#probe'));
    await inPage(browser, readOnClick);
    expect(await result()).toBe('refused: NotAllowedError');
  });
});
