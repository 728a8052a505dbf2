import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startFrameHarness, type FrameHarness, type HostPage, type Recorded } from './frameHarness';

// The n-th image the host received: its size and the colour of a corner pixel.
async function image(host: HostPage, index: number): Promise<{ width: number; height: number; corner: number[] }> {
  return host.page.evaluate(async (i) => {
    const blob = (window as unknown as { blobs: Blob[] }).blobs[i];
    const bitmap = await createImageBitmap(blob);
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d')!;
    context.drawImage(bitmap, 0, 0);
    return { width: bitmap.width, height: bitmap.height, corner: Array.from(context.getImageData(2, 2, 1, 1).data) };
  }, index);
}

async function render(host: HostPage, message: Record<string, unknown>): Promise<void> {
  const before = (await host.received()).length;
  await host.send({ type: 'render', storageKey: 'shot', ...message });
  await host.waitFor((m) => m.type === 'rendered', before);
}

// A component block of the given height, 40 px from the left.
const block = (height: number) =>
  `ctx.mount.innerHTML = '<div style="height:${height}px;padding-left:40px">shot</div>'; ctx.post({ type: "rendered" });`;

async function screenshot(host: HostPage, options: Record<string, unknown> = {}): Promise<Recorded[]> {
  const before = (await host.received()).length;
  await host.send({ type: 'screenshot', ...options });
  const since = await host.waitFor((m) => m.type === 'screenshot-result' || m.type === 'screenshot-error', before);
  return since.filter((m) => m.type === 'screenshot-result' || m.type === 'screenshot-error');
}

// What the capture changes, read inside the frame page: it must all be as before afterwards.
const layout = (host: HostPage) =>
  host.frame().evaluate(() => {
    const nested = document.getElementById('canvas-html-iframe');
    return {
      html: document.documentElement.style.cssText,
      body: document.body.style.cssText,
      root: document.getElementById('root')!.style.cssText,
      nested: nested?.style.cssText ?? null,
      scrollHeight: document.documentElement.scrollHeight,
    };
  });

describe('screenshot', () => {
  let harness: FrameHarness;
  beforeAll(async () => {
    harness = await startFrameHarness();
  });
  afterAll(async () => {
    await harness?.close();
  });

  it('captures the body at scale 2 on the page background with the local library copy', async () => {
    const host = await harness.openHost();
    await render(host, { code: block(300), kind: 'component' });
    expect(await screenshot(host)).toEqual([{ type: 'screenshot-result', blob: { size: expect.any(Number), blobType: 'image/png' } }]);
    expect(await image(host, 0)).toEqual({ width: 1600, height: 600, corner: [0xf8, 0xfa, 0xfc, 255] });
    await host.page.close();
  });

  it.each([
    ['a tall component', { code: block(3000), kind: 'component' }, 3000],
    [
      'a tall HTML page',
      { code: '<!doctype html><html><body style="margin:0"><div style="height:2500px;background:#f8fafc">tall</div></body></html>', kind: 'html' },
      2500,
    ],
  ])('lays out %s at full height, in the named background, and restores the layout', async (_name, message, height) => {
    const host = await harness.openHost();
    await render(host, message);
    const before = await layout(host);
    const answers = await screenshot(host, { id: 'e1', backgroundColor: '#fbf9f6', fullHeight: true });
    expect(answers).toEqual([{ type: 'screenshot-result', id: 'e1', blob: { size: expect.any(Number), blobType: 'image/png' } }]);
    const shot = await image(host, 0);
    expect({ width: shot.width, height: shot.height }).toEqual({ width: 1600, height: 2 * height });
    expect(await layout(host)).toEqual(before);
    await host.page.close();
  });

  it('answers screenshot-error with the id when the capture fails, and captures again afterwards', async () => {
    const host = await harness.openHost();
    // A body the library cannot clone: its own clone function throws.
    await render(host, { code: `${block(200)} document.body.cloneNode = () => { throw new Error('no clone'); };`, kind: 'component' });
    const before = await layout(host);
    const [answer] = await screenshot(host, { id: 'e2', fullHeight: true });
    expect(answer).toMatchObject({ type: 'screenshot-error', id: 'e2' });
    expect(await layout(host)).toEqual(before);
    await host.frame().evaluate(() => {
      delete (document.body as { cloneNode?: unknown }).cloneNode;
    });
    expect((await screenshot(host)).map((m) => m.type)).toEqual(['screenshot-result']);
    await host.page.close();
  });
});

describe('screenshot without the library copy', () => {
  let harness: FrameHarness;
  beforeAll(async () => {
    harness = await startFrameHarness({ removeLocalScreenshotCopy: true });
  });
  afterAll(async () => {
    await harness?.close();
  });

  it('answers screenshot-error and downloads nothing', async () => {
    const host = await harness.openHost();
    await render(host, { code: block(100), kind: 'component' });
    const [answer] = await screenshot(host, { id: 'e3' });
    expect(answer).toEqual({ type: 'screenshot-error', id: 'e3', message: expect.stringContaining('modern-screenshot') });
    await host.page.close();
  });
});
