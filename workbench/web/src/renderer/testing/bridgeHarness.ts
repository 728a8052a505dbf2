// Serves the built workbench (frame page, real pipeline, vendor copies) on a canvas origin and
// a bare bridge host page on the app origin, and opens it in headless Chromium.
import { build } from 'esbuild';
import { execFile } from 'node:child_process';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import type { Frame, Page } from 'playwright-core';
import { launchChromium, type TestBrowser } from '@quillo/common/testing/chromium';
import { startTwoOriginServer, type TwoOriginServer } from '@quillo/common/testing/staticServer';
import type { RenderMeta } from '../renderMeta';

const here = path.dirname(fileURLToPath(import.meta.url));
const workbenchWeb = path.resolve(here, '../../..');
const run = promisify(execFile);

export interface BridgeHost {
  page: Page;
  /** Mounts or updates the bridge; resolves to the time of the call (performance.timeOrigin based). */
  show(code: string | null, meta: RenderMeta | null): Promise<number>;
  /** The frame page (cross-origin; Playwright reaches into it for checks). */
  frame(): Frame;
  /** Waits until the frame has posted a message matching `type` after the first `from` messages. */
  waitForMessage(type: string, from?: number): Promise<{ at: number; data: { type: string; [k: string]: unknown } }>;
  messageCount(): Promise<number>;
}

export interface BridgeHarness {
  server: TwoOriginServer;
  browser: TestBrowser;
  openHost(): Promise<BridgeHost>;
  close(): Promise<void>;
}

async function bundleHost(): Promise<string> {
  const result = await build({
    entryPoints: [path.join(here, 'bridgeHost.tsx')],
    bundle: true,
    write: false,
    format: 'esm',
    jsx: 'automatic',
    target: ['es2020'],
    define: { 'process.env.NODE_ENV': '"production"', 'import.meta.env': '{}' },
    logLevel: 'warning',
  });
  return result.outputFiles[0].text;
}

/** `dist`: an already built workbench folder; otherwise one is built into a temporary folder. */
export async function startBridgeHarness(options: { dist?: string } = {}): Promise<BridgeHarness> {
  let dist = options.dist;
  let ownDist = false;
  if (!dist) {
    dist = await fs.mkdtemp(path.join(os.tmpdir(), 'quillo-bridge-dist-'));
    ownDist = true;
    await run(process.execPath, [path.join(workbenchWeb, 'scripts/build.mjs'), '--outDir', dist], { cwd: workbenchWeb });
  }
  const appRoutes: Record<string, { body: string }> = { '/test/bridge-host.js': { body: await bundleHost() } };
  const server = await startTwoOriginServer({ dist, appRoutes });
  const frameSrc = server.canvas.url('/canvas-runtime/index.html');
  appRoutes['/test/bridge-host.html'] = {
    body: `<!doctype html><html><head><title>Bridge host</title></head><body><div id="root"></div>
<script>window.FRAME_SRC = ${JSON.stringify(frameSrc)};</script>
<script type="module" src="/test/bridge-host.js"></script></body></html>`,
  };
  const browser = await launchChromium();

  const openHost = async (): Promise<BridgeHost> => {
    const page = await browser.newPage();
    await page.goto(server.app.url('/test/bridge-host.html'));
    await page.waitForFunction(() => typeof (window as unknown as { show?: unknown }).show === 'function');
    const messages = () => page.evaluate(() => (window as unknown as { frameMessages: unknown[] }).frameMessages.length);
    return {
      page,
      show: (code, meta) => page.evaluate(([c, m]) => (window as unknown as { show(c: unknown, m: unknown): number }).show(c, m), [code, meta] as const),
      frame: () => {
        const f = page.frames().find((candidate) => candidate.url() === frameSrc);
        if (!f) throw new Error('frame page not found');
        return f;
      },
      messageCount: messages,
      waitForMessage: async (type, from = 0) => {
        const handle = await page.waitForFunction(
          ([t, n]) => {
            const all = (window as unknown as { frameMessages: Array<{ data: { type?: string } }> }).frameMessages;
            return all.slice(n as number).find((m) => m.data && m.data.type === t) ?? null;
          },
          [type, from] as const,
        );
        return (await handle.jsonValue()) as { at: number; data: { type: string } };
      },
    };
  };

  return {
    server,
    browser,
    openHost,
    close: async () => {
      await browser.close();
      await server.close();
      if (ownDist) await fs.rm(dist!, { recursive: true, force: true });
    },
  };
}
