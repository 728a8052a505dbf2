// Shared set-up of the frame's page tests: the frame built with the scripted pipeline, served
// cross-origin to a host test page that records every message.
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Frame, Page } from 'playwright-core';
import { buildFrame } from '../../scripts/build-frame.mjs';
import { frameOriginEnv, startTwoOriginServer, type TwoOriginServer } from '@quillo/common/testing/staticServer';
import { launchChromium, type TestBrowser } from '@quillo/common/testing/chromium';

const here = path.dirname(fileURLToPath(import.meta.url));

/** A message as the host test page recorded it (a Blob becomes {size, blobType}). */
export type Recorded = { type?: string; [member: string]: unknown };

// The host: records messages from its frame in `received` and from any other window in
// `others`; `send` posts to the frame with the frame's exact origin.
function hostPage(canvasOrigin: string): string {
  return `<!doctype html>
<html><head><title>Host</title></head><body>
<script>
  window.received = [];
  window.others = [];
  window.blobs = [];
  const record = (data) => {
    if (!(data instanceof Object && data.blob instanceof Blob)) return data;
    blobs.push(data.blob);
    return { ...data, blob: { size: data.blob.size, blobType: data.blob.type } };
  };
  addEventListener('message', (event) => {
    const frame = document.getElementById('canvas-iframe');
    (event.source === frame.contentWindow ? received : others).push(record(event.data));
  });
  window.send = (message) => document.getElementById('canvas-iframe').contentWindow.postMessage(message, ${JSON.stringify(canvasOrigin)});
</script>
<iframe id="canvas-iframe" title="Canvas Runtime" src="${canvasOrigin}/canvas-runtime/index.html" style="width:800px;height:600px;border:0"></iframe>
<iframe id="sibling" src="/test/sibling.html"></iframe>
</body></html>`;
}

export interface FrameHarness {
  server: TwoOriginServer;
  browser: TestBrowser;
  dist: string;
  /** Opens a fresh host page and waits for the frame's `ready`. */
  openHost(): Promise<HostPage>;
  close(): Promise<void>;
}

export interface HostPage {
  page: Page;
  /** The frame page (cross-origin; Playwright reaches into it for checks). */
  frame(): Frame;
  send(message: unknown): Promise<void>;
  /** All messages from the frame so far. */
  received(): Promise<Recorded[]>;
  /** Waits until the frame has posted at least `count` messages, then returns all of them. */
  waitForCount(count: number): Promise<Recorded[]>;
  /** Waits for the next message from the frame whose type is `type`; returns what came since `from`. */
  waitFor(predicate: (m: Recorded) => boolean, from: number): Promise<Recorded[]>;
  others(): Promise<unknown[]>;
}

export async function startFrameHarness(options: { env?: Record<string, string>; removeLocalScreenshotCopy?: boolean } = {}): Promise<FrameHarness> {
  const dist = await fs.mkdtemp(path.join(os.tmpdir(), 'quillo-frame-dist-'));
  // The origins' ports are known only once they listen: the host route and the frame's build
  // (which names its origins) come after.
  const appRoutes: Record<string, { body: string }> = {
    '/test/sibling.html': { body: '<!doctype html><title>Sibling</title>' },
  };
  const server = await startTwoOriginServer({ dist, appRoutes });
  appRoutes['/test/host.html'] = { body: hostPage(server.canvas.origin) };
  await buildFrame({ outDir: dist, env: { ...frameOriginEnv(server), ...options.env }, pipelineModule: path.join(here, 'scriptedPipeline.ts') });
  if (options.removeLocalScreenshotCopy) await fs.rm(path.join(dist, 'canvas-runtime/vendor/modern-screenshot.mjs'));
  const browser = await launchChromium();

  const openHost = async (): Promise<HostPage> => {
    const page = await browser.newPage();
    await page.goto(server.app.url('/test/host.html'));
    const frame = () => {
      const f = page.frames().find((candidate) => candidate.url().startsWith(server.canvas.origin + '/canvas-runtime/'));
      if (!f) throw new Error('frame page not found');
      return f;
    };
    const received = () => page.evaluate(() => (window as unknown as { received: Recorded[] }).received);
    const host: HostPage = {
      page,
      frame,
      send: (message) => page.evaluate((m) => (window as unknown as { send(m: unknown): void }).send(m), message),
      received,
      waitForCount: async (count) => {
        await page.waitForFunction((n) => (window as unknown as { received: unknown[] }).received.length >= n, count);
        return received();
      },
      waitFor: async (predicate, from) => {
        for (;;) {
          const all = await received();
          const since = all.slice(from);
          if (since.some(predicate)) return since;
          await page.waitForFunction((n) => (window as unknown as { received: unknown[] }).received.length > n, all.length);
        }
      },
      others: () => page.evaluate(() => (window as unknown as { others: unknown[] }).others),
    };
    await host.waitForCount(1);
    return host;
  };

  return {
    server,
    browser,
    dist,
    openHost,
    close: async () => {
      await browser.close();
      await server.close();
      await fs.rm(dist, { recursive: true, force: true });
    },
  };
}
