import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import fs from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startStaticServer, type Route, type StaticServer } from '@quillo/common/testing/staticServer';
import { startFrameHarness, type FrameHarness, type HostPage } from './frameHarness';

const here = path.dirname(fileURLToPath(import.meta.url));
const CDN_PATH = '/modern-screenshot@4.4.39';

// The first image the host received: its size and the colour of a corner pixel.
async function firstImage(host: HostPage): Promise<{ width: number; height: number; corner: number[] }> {
  return host.page.evaluate(async () => {
    const blob = (window as unknown as { blobs: Blob[] }).blobs[0];
    const bitmap = await createImageBitmap(blob);
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d')!;
    context.drawImage(bitmap, 0, 0);
    return { width: bitmap.width, height: bitmap.height, corner: Array.from(context.getImageData(2, 2, 1, 1).data) };
  });
}

// A component 300 px high, so the body has a size to capture.
async function renderBlock(host: HostPage): Promise<void> {
  const before = (await host.received()).length;
  const code = 'ctx.mount.innerHTML = \'<div style="height:300px;padding-left:40px">shot</div>\'; ctx.post({ type: "rendered" });';
  await host.send({ type: 'render', code, kind: 'component', storageKey: 'shot' });
  await host.waitFor((m) => m.type === 'rendered', before);
}

async function screenshot(host: HostPage) {
  const before = (await host.received()).length;
  await host.send({ type: 'screenshot' });
  const since = await host.waitFor((m) => m.type === 'screenshot-result' || m.type === 'screenshot-error', before);
  return since.filter((m) => m.type === 'screenshot-result' || m.type === 'screenshot-error');
}

const library = () => fs.readFile(path.resolve(here, '../../../../node_modules/modern-screenshot/dist/index.mjs'), 'utf8');

// A frame build whose ES-module CDN is a stand-in on 127.0.0.1 with routes the test sets.
function setUp(removeLocalScreenshotCopy: boolean) {
  const env = { cdn: null as unknown as StaticServer, routes: {} as Record<string, Route>, harness: null as unknown as FrameHarness };
  beforeAll(async () => {
    env.cdn = await startStaticServer({ routes: env.routes });
    env.harness = await startFrameHarness({ env: { VITE_ESM_CDN_BASE_URL: env.cdn.origin }, removeLocalScreenshotCopy });
  });
  afterAll(async () => {
    await env.harness?.close();
    await env.cdn?.close();
  });
  return env;
}

describe.each([
  ['the local copy', false],
  ['the CDN when the local copy is missing', true],
])('screenshot through %s', (_name, removeLocalCopy) => {
  const env = setUp(removeLocalCopy);

  it('captures the body at scale 2 on the page background', async () => {
    env.routes[CDN_PATH] = { body: await library(), type: 'text/javascript' };
    const host = await env.harness.openHost();
    await renderBlock(host);
    expect(await screenshot(host)).toEqual([{ type: 'screenshot-result', blob: { size: expect.any(Number), blobType: 'image/png' } }]);
    const image = await firstImage(host);
    expect({ width: image.width, height: image.height }).toEqual({ width: 1600, height: 600 });
    expect(image.corner).toEqual([0xf8, 0xfa, 0xfc, 255]);
    expect(env.cdn.requests.includes(CDN_PATH)).toBe(removeLocalCopy);
    await host.page.close();
  });
});

describe('screenshot without any copy of the library', () => {
  const env = setUp(true);

  it('answers screenshot-error, and tries again on the next request', async () => {
    const host = await env.harness.openHost();
    await renderBlock(host);
    const [answer] = await screenshot(host);
    expect(answer).toEqual({ type: 'screenshot-error', message: expect.stringContaining(CDN_PATH) });

    env.routes[CDN_PATH] = { body: await library(), type: 'text/javascript' };
    expect((await screenshot(host)).map((m) => m.type)).toEqual(['screenshot-result']);
    await host.page.close();
  });
});
