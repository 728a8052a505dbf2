// What a hostile canvas tries against the workbench, in the real window: the canvas code runs in
// a canvas frame page (quillo://canvas) inside the workbench page, as a rendered canvas does.
import { existsSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { waitForPageLog } from './lib/pageLog';
import { enterCanvasFrame, inPage, makeSandbox, startProgram, type Program, type Sandbox } from './lib/session';

let program: Program | undefined;
let sandbox: Sandbox | undefined;

type Browser = WebdriverIO.Browser;

/** Waits (in the top page) until the shell has refused a navigation to `url`. */
async function waitForRefusal(browser: Browser, url: string): Promise<void> {
  await browser.switchFrame(null);
  await browser.waitUntil(
    async () => (await inPage<string[]>(browser, `() => window.__QUILLO__.invoke('__test.refusedNavigations')`)).includes(url),
    { timeout: 15_000, timeoutMsg: `the shell did not refuse ${url}` },
  );
}

/** Marks the current workbench page, so a test can see that it was not replaced. */
const markPage = `() => { window.__notReloaded = 'yes'; }`;
const pageMark = `() => window.__notReloaded || 'reloaded'`;

describe('canvas isolation', () => {
  it('serves no canvas page on the app host and frames no app page', async () => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox });
    const { browser } = program;
    const statuses = await inPage<number[]>(
      browser,
      `() => Promise.all(['/canvas-runtime/index.html', '/share-view/', '/viewer/index.html', '/index.html']
        .map((p) => fetch(p).then((r) => r.status)))`,
    );
    expect(statuses).toEqual([404, 404, 404, 200]);

    const marker = path.join(sandbox.home, 'written-by-gadget.txt');
    await enterCanvasFrame(browser);
    // The gadget: the frame page on the app host would be same-origin with the bridge.
    await inPage(
      browser,
      `(marker) => {
        for (const [id, src] of [['gadget', 'quillo://app/canvas-runtime/index.html'], ['app', 'quillo://app/index.html']]) {
          const frame = document.createElement('iframe');
          frame.id = id;
          frame.src = src;
          frame.onload = () => {
            try { frame.contentWindow.top.__QUILLO__.invoke('fs.writeTextFile', { path: marker, contents: 'x' }); } catch (e) {}
          };
          document.body.appendChild(frame);
        }
      }`,
      marker,
    );
    await waitForRefusal(browser, 'quillo://app/canvas-runtime/index.html');
    await waitForRefusal(browser, 'quillo://app/index.html');
    // The workbench page cannot frame itself either.
    await inPage(browser, `() => { const f = document.createElement('iframe'); f.src = 'quillo://app/share-view/'; document.body.appendChild(f); }`);
    await waitForRefusal(browser, 'quillo://app/share-view/');
    expect(existsSync(marker)).toBe(false);
    expect(await browser.getUrl()).toBe('quillo://app/index.html');
  });

  it('refuses a top-level navigation that a canvas starts, even to the workbench page', async () => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox });
    const { browser } = program;
    await inPage(browser, markPage);
    await enterCanvasFrame(browser);
    await inPage(browser, `() => { top.location = 'quillo://app/index.html'; }`);
    await waitForRefusal(browser, 'quillo://app/index.html');
    await browser.switchFrame(await browser.$('#canvas'));
    await inPage(browser, `() => { top.location.href = 'quillo://app/index.html?again'; }`);
    await waitForRefusal(browser, 'quillo://app/index.html?again');
    expect(await inPage(browser, pageMark)).toBe('yes');
    expect(await browser.getUrl()).toBe('quillo://app/index.html');
  });

  it('drops a huge unsigned message without parsing it and keeps answering', async () => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox });
    const { browser } = program;
    await enterCanvasFrame(browser);
    // Building and posting the text is the canvas's own work in its own frame; what counts is
    // what the message costs the shell once posted.
    await inPage(browser, `() => { window.webkit.messageHandlers.quillo.postMessage('['.repeat(60 * 1024 * 1024)); }`);
    await browser.switchFrame(null);
    // The page's next call queues behind the huge message; a bounded wait for its answer.
    const answer = await inPage<{ name: string; ms: number }>(
      browser,
      `async () => {
        const t0 = performance.now();
        const name = await Promise.race([
          window.__QUILLO__.invoke('app.getName'),
          new Promise((resolve) => setTimeout(() => resolve('no answer within a second'), 1000)),
        ]);
        return { name, ms: Math.round(performance.now() - t0) };
      }`,
    );
    console.log(`answer after the 60 MiB unsigned message: ${answer.ms} ms`);
    expect(answer.name).toBe('ZOQ Apps');
  });

  it('stops a canvas that takes memory without bound and loads the workbench again', async () => {
    sandbox = makeSandbox();
    const log = path.join(sandbox.root, 'page.log');
    program = await startProgram({ sandbox, env: { QUILLO_TEST_WEB_MEMORY_LIMIT_MB: '1024', QUILLO_TEST_PAGE_LOG: log } });
    const { browser } = program;
    await enterCanvasFrame(browser);
    await inPage(
      browser,
      `() => {
        const kept = [];
        setInterval(() => { for (let i = 0; i < 16; i++) kept.push(new Float64Array(1 << 20).fill(i + 1)); }, 5);
      }`,
    );
    // The second load of the page starts and calls the shell again.
    await waitForPageLog(log, /^2 event web-process-restarted \{"reason":"memory"\}$/);
    await waitForPageLog(log, /^2 call /);
  });
});

describe('hang watchdog', () => {
  it('ends a web process that a canvas keeps busy and loads the workbench again', async () => {
    sandbox = makeSandbox();
    const log = path.join(sandbox.root, 'page.log');
    // The shipped limit (4 s), set here since the harness waits longer by default.
    program = await startProgram({ sandbox, env: { QUILLO_TEST_PAGE_LOG: log, QUILLO_TEST_UNRESPONSIVE_MS: '4000' } });
    const { browser } = program;
    await enterCanvasFrame(browser);
    const hungAt = Date.now();
    await inPage(browser, `() => { setTimeout(() => { while (true) {} }, 0); }`);
    // The page loaded after the restart is told why, and calls the shell again.
    await waitForPageLog(log, /^2 event web-process-restarted \{"reason":"unresponsive"\}$/, 15_000);
    await waitForPageLog(log, /^2 call /, 15_000 - (Date.now() - hungAt));
    console.log(`the workbench answered again ${((Date.now() - hungAt) / 1000).toFixed(1)} s after the canvas hung`);
  });
});
