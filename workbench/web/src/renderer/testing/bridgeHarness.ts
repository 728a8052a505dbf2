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
import { frameOriginEnv, startTwoOriginServer, type TwoOriginServer } from '@quillo/common/testing/staticServer';
import type { RenderMeta } from '../renderMeta';

// The workbench/web folder; callers that bundle this module pass it (import.meta.url moves).
const defaultRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const run = promisify(execFile);

export interface BridgeHost {
  page: Page;
  /** Mounts or updates the bridge; resolves to the time of the call (performance.timeOrigin based). */
  show(code: string | null, meta: RenderMeta | null): Promise<number>;
  /** The visible frame page (cross-origin; Playwright reaches into it for checks). */
  frame(): Promise<Frame>;
  /** Waits for the first message of one of `types` after the first `from` messages of the frame. */
  waitForMessage(types: string | readonly string[], from?: number): Promise<{ at: number; data: { type: string; [k: string]: unknown } }>;
  messageCount(): Promise<number>;
}

export interface BridgeHarness {
  server: TwoOriginServer;
  browser: TestBrowser;
  openHost(): Promise<BridgeHost>;
  close(): Promise<void>;
}

async function bundleHost(root: string): Promise<string> {
  const result = await build({
    entryPoints: [path.join(root, 'src/renderer/testing/bridgeHost.tsx')],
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

async function bundleCompilerWorker(root: string): Promise<string> {
  const result = await build({
    entryPoints: [path.join(root, 'src/renderer/compile.worker.ts')],
    bundle: true,
    write: false,
    format: 'iife',
    target: ['es2020'],
    logLevel: 'warning',
  });
  return result.outputFiles[0].text;
}

/**
 * `dist`: an already built workbench folder (its frame page is built again for the harness's
 * origins); otherwise one is built into a temporary folder.
 * `root`: the workbench/web folder.
 */
export async function startBridgeHarness(options: { dist?: string; root?: string } = {}): Promise<BridgeHarness> {
  const root = options.root ?? defaultRoot;
  let dist = options.dist;
  let ownDist = false;
  if (!dist) {
    dist = await fs.mkdtemp(path.join(os.tmpdir(), 'quillo-bridge-dist-'));
    ownDist = true;
  }
  const appRoutes: Record<string, { body: string; type?: string }> = {
    '/test/bridge-host.js': { body: await bundleHost(root) },
    // Where the bundled host page looks for its compiler worker (beside itself, by source name).
    '/test/compile.worker.ts': { body: await bundleCompilerWorker(root), type: 'text/javascript; charset=utf-8' },
  };
  const server = await startTwoOriginServer({ dist, appRoutes });
  // Built once the origins listen: the frame page runs only on the origins it was built for.
  const env = { ...process.env, ...frameOriginEnv(server) };
  await run(process.execPath, [path.join(root, ownDist ? 'scripts/build.mjs' : 'scripts/build-frame.mjs'), '--outDir', dist], { cwd: root, env });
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
      frame: async () => {
        // The visible frame page; a warm spare may be loaded behind it.
        const f = await (await page.waitForSelector('#canvas-iframe', { state: 'attached' })).contentFrame();
        if (!f) throw new Error('frame page not found');
        return f;
      },
      messageCount: messages,
      waitForMessage: async (types, from = 0) => {
        const wanted = typeof types === 'string' ? [types] : [...types];
        const handle = await page.waitForFunction(
          ({ t, n }) => {
            const all = (window as unknown as { frameMessages: Array<{ data: { type?: string } }> }).frameMessages;
            return all.slice(n).find((m) => m.data && t.includes(m.data.type ?? '')) ?? null;
          },
          { t: wanted, n: from },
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
