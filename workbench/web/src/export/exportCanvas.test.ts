import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { jsPDF } from 'jspdf';
import { CANVAS_IFRAME_ID } from '@quillo/common/frame/protocol';
import { exportCanvasPdf, exportCanvasPng, PDF_BACKGROUND, PNG_BACKGROUND, printCanvas, type PdfConstructor } from './exportCanvas';
import { EXPORT_MESSAGES } from './messages';
import { pdfPageFor } from './pdfPage';
import { solidPng } from './testing/png';

const FRAME_SRC = 'quillo://canvas/canvas-runtime/index.html';

/** A canvas frame element whose window records what it is sent; `answer` posts as the frame. */
function canvasFrame() {
  const frame = document.createElement('iframe');
  frame.id = CANVAS_IFRAME_ID;
  frame.setAttribute('src', FRAME_SRC);
  frame.style.height = '100%';
  frame.style.flex = '1 1 0%';
  document.body.appendChild(frame);
  const win = frame.contentWindow!;
  const posted = vi.spyOn(win, 'postMessage').mockImplementation(() => {});
  const requests = () => posted.mock.calls.map((call) => ({ message: call[0] as Record<string, unknown>, origin: call[1] }));
  const answer = (data: (id: unknown) => unknown, source: Window = win) => {
    const id = requests().at(-1)?.message.id;
    window.dispatchEvent(new MessageEvent('message', { data: data(id), source }));
  };
  const whenAsked = () => vi.waitFor(() => expect(requests().length).toBeGreaterThan(0));
  return { frame, win, requests, answer, whenAsked };
}

const png = (w: number, h: number) => new Blob([solidPng(w, h) as BlobPart], { type: 'image/png' });

// jsdom's Blob cannot give its bytes; the web view's can.
if (!Blob.prototype.arrayBuffer) {
  Blob.prototype.arrayBuffer = function (this: Blob) {
    return new Promise<ArrayBuffer>((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result as ArrayBuffer);
      reader.onerror = () => reject(reader.error);
      reader.readAsArrayBuffer(this);
    });
  };
}

beforeEach(() => {
  // jsdom paints nothing: animation frames come as soon as possible.
  vi.spyOn(window, 'requestAnimationFrame').mockImplementation((callback) => window.setTimeout(() => callback(0), 0));
});
afterEach(() => {
  document.body.replaceChildren();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('exportCanvasPng', () => {
  it('asks the frame for a full-height capture on the page background, then downloads it under the canvas stem', async () => {
    const frame = canvasFrame();
    const download = vi.fn();
    const done = exportCanvasPng('Sales.dashboard.jsx', { download });
    await frame.whenAsked();
    const [{ message, origin }] = frame.requests();
    expect(message).toEqual({ type: 'screenshot', id: expect.any(String), backgroundColor: PNG_BACKGROUND, fullHeight: true });
    expect(origin).toBe('quillo://canvas');
    // Lifted for the capture...
    expect([frame.frame.style.height, frame.frame.style.overflow, frame.frame.style.flexGrow]).toEqual(['auto', 'visible', '0']);

    const image = png(4, 6);
    frame.answer(() => ({ type: 'screenshot-result', id: 'another request', blob: png(1, 1) }));
    frame.answer((id) => ({ type: 'screenshot-result', id, blob: image }), window);
    frame.answer((id) => ({ type: 'screenshot-result', id, blob: image }));
    await expect(done).resolves.toBe('Sales.dashboard.png');
    expect(download).toHaveBeenCalledExactlyOnceWith(image, 'Sales.dashboard.png');
    // ...and put back afterwards.
    expect([frame.frame.style.height, frame.frame.style.overflow, frame.frame.style.flex]).toEqual(['100%', '', '1 1 0%']);
  });

  it.each([
    ['.jsx', 'canvas.png'],
    ['Budget.final.jsx', 'Budget.final.png'],
    ['Plain', 'Plain.png'],
  ])('names the capture of %j %j', async (name, expected) => {
    const frame = canvasFrame();
    const done = exportCanvasPng(name, { download: () => {} });
    await frame.whenAsked();
    frame.answer((id) => ({ type: 'screenshot-result', id, blob: png(1, 1) }));
    await expect(done).resolves.toBe(expected);
  });

  it('does nothing without a canvas frame', async () => {
    const download = vi.fn();
    await expect(exportCanvasPng('a.jsx', { download })).resolves.toBeNull();
    expect(download).not.toHaveBeenCalled();
  });

  it.each([
    ['the frame reports a failed capture', (f: ReturnType<typeof canvasFrame>) => f.answer((id) => ({ type: 'screenshot-error', id, message: 'boom' })), EXPORT_MESSAGES.captureFailed],
    ['the frame page is replaced', (f: ReturnType<typeof canvasFrame>) => f.frame.dispatchEvent(new Event('load')), EXPORT_MESSAGES.navigated],
  ])('fails with a message and restores the frame when %s', async (_name, act, message) => {
    const frame = canvasFrame();
    const download = vi.fn();
    const done = exportCanvasPng('a.jsx', { download });
    await frame.whenAsked();
    act(frame);
    await expect(done).rejects.toThrow(message);
    expect(download).not.toHaveBeenCalled();
    expect(frame.frame.style.height).toBe('100%');
  });

  it('fails with a message when the frame never answers', async () => {
    const frame = canvasFrame();
    const done = exportCanvasPng('a.jsx', { download: () => {}, timeoutMs: 50 });
    await expect(done).rejects.toThrow(EXPORT_MESSAGES.timedOut);
    expect(frame.frame.style.height).toBe('100%');
    // A late answer changes nothing.
    frame.answer((id) => ({ type: 'screenshot-result', id, blob: png(1, 1) }));
  });
});

// The page size of a PDF as written: its MediaBox in points.
async function mediaBox(blob: Blob): Promise<number[]> {
  const text = new TextDecoder('latin1').decode(await blob.arrayBuffer());
  const boxes = [...text.matchAll(/\/MediaBox \[([^\]]+)\]/g)].map((m) => m[1].trim().split(/\s+/).map(Number));
  expect(boxes).toHaveLength(1);
  return boxes[0];
}

describe('exportCanvasPdf', () => {
  it.each([
    ['wide', 300, 200, 'landscape', [225, 150]],
    ['square', 200, 200, 'landscape', [150, 150]],
    ['tall', 200, 600, 'portrait', [150, 450]],
    ['taller than a PDF page may be', 30, 20_000, 'portrait', [21.6, 14_400]],
  ])('puts a %s capture on one page of its size', async (_name, w, h, orientation, points) => {
    const frame = canvasFrame();
    const download = vi.fn();
    const constructed: unknown[] = [];
    const Recording = function (this: unknown, options: ConstructorParameters<PdfConstructor>[0]) {
      constructed.push(options);
      return new jsPDF(options as never);
    } as unknown as PdfConstructor;
    const done = exportCanvasPdf('Sales.dashboard.jsx', { download, jsPDF: Recording });
    await frame.whenAsked();
    expect(frame.requests()[0].message).toMatchObject({ backgroundColor: PDF_BACKGROUND, fullHeight: true });
    frame.answer((id) => ({ type: 'screenshot-result', id, blob: png(w, h) }));
    await expect(done).resolves.toBe('Sales.dashboard.pdf');
    expect(constructed).toEqual([expect.objectContaining({ orientation, unit: 'px' })]);
    const [pdf, fileName] = download.mock.calls[0] as [Blob, string];
    expect(fileName).toBe('Sales.dashboard.pdf');
    const [x0, y0, x1, y1] = await mediaBox(pdf);
    expect([x0, y0]).toEqual([0, 0]);
    expect(x1).toBeCloseTo(points[0], 1);
    expect(y1).toBeCloseTo(points[1], 1);
  });

  it('fails with the PDF message when jsPDF throws, and downloads nothing', async () => {
    const frame = canvasFrame();
    const download = vi.fn();
    const Broken = function () {
      throw new Error('no pdf');
    } as unknown as PdfConstructor;
    const done = exportCanvasPdf('a.jsx', { download, jsPDF: Broken });
    await frame.whenAsked();
    frame.answer((id) => ({ type: 'screenshot-result', id, blob: png(2, 2) }));
    await expect(done).rejects.toThrow(EXPORT_MESSAGES.pdfFailed);
    expect(download).not.toHaveBeenCalled();
  });
});

describe('pdfPageFor', () => {
  it.each([
    [0, 0, { orientation: 'landscape', width: 1, height: 1 }],
    [19_200, 100, { orientation: 'landscape', width: 19_200, height: 100 }],
    [38_400, 200, { orientation: 'landscape', width: 19_200, height: 100 }],
  ])('%d x %d', (w, h, expected) => {
    expect(pdfPageFor(w, h)).toEqual(expected);
  });
});

describe('printCanvas', () => {
  it('asks the frame to print its own document', () => {
    const frame = canvasFrame();
    const print = vi.spyOn(window, 'print').mockImplementation(() => {});
    printCanvas();
    expect(frame.requests()).toEqual([{ message: { type: 'print' }, origin: 'quillo://canvas' }]);
    expect(print).not.toHaveBeenCalled();
  });

  it('prints the page itself without a canvas frame', () => {
    const print = vi.spyOn(window, 'print').mockImplementation(() => {});
    printCanvas();
    expect(print).toHaveBeenCalledOnce();
  });
});

describe('export file names', () => {
  it.each([
    ['../up/Budget.jsx', '.png', '.._up_Budget.png'],
    ['a\\b.tsx', '.pdf', 'a_b.pdf'],
  ])('%j gives %j files without path separators', async (name, extension, expected) => {
    const { exportFileName } = await import('../sharing/names');
    expect(exportFileName(name, extension)).toBe(expected);
  });
});
