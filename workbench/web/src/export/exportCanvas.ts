/**
 * PNG and PDF export and print of the canvas the page shows. The capture is the frame's (see
 * `frameCapture.ts`); the files go to the web view as downloads named after the canvas.
 */
import { CANVAS_IFRAME_ID, frameTargetOrigin, postToFrame } from '@quillo/common/frame/protocol';
import { exportFileName } from '../sharing/names';
import { captureCanvasFrame, type CaptureRequest } from './frameCapture';
import { downloadBlob } from './download';
import { ExportError, EXPORT_MESSAGES } from './messages';
import { pdfPageFor } from './pdfPage';

export const PNG_BACKGROUND = '#f8fafc';
/** The workbench surface colour. */
export const PDF_BACKGROUND = '#fbf9f6';

type Capture = (request: CaptureRequest) => Promise<Blob | null>;

/** The part of jsPDF the PDF export uses. */
export interface PdfDocument {
  addImage(data: Uint8Array, format: 'PNG', x: number, y: number, width: number, height: number): unknown;
  output(type: 'blob'): Blob;
}
export type PdfConstructor = new (options: {
  orientation: 'landscape' | 'portrait';
  unit: 'px';
  format: [number, number];
  hotfixes: string[];
  compress: boolean;
}) => PdfDocument;

export interface ExportOptions {
  /** Replaces the frame capture (tests). */
  capture?: Capture;
  /** Replaces the browser download (tests). */
  download?: (blob: Blob, fileName: string) => void;
  timeoutMs?: number;
}

export interface PdfExportOptions extends ExportOptions {
  /** Replaces the lazily loaded jsPDF (tests). */
  jsPDF?: PdfConstructor;
}

/** jsPDF is large and rarely needed: its own chunk, loaded on the first PDF export. */
async function loadJsPdf(): Promise<PdfConstructor> {
  const mod = await import('jspdf');
  return mod.jsPDF as unknown as PdfConstructor;
}

async function imageSize(blob: Blob): Promise<{ width: number; height: number }> {
  if (typeof createImageBitmap === 'function') {
    const bitmap = await createImageBitmap(blob);
    const size = { width: bitmap.width, height: bitmap.height };
    bitmap.close();
    return size;
  }
  // PNG header: width and height as big-endian 32-bit numbers at bytes 16 and 20.
  const header = new DataView(await blob.slice(0, 24).arrayBuffer());
  return { width: header.getUint32(16), height: header.getUint32(20) };
}

/** Exports the canvas as "<stem>.png"; the file name, or null when no canvas frame is shown. */
export async function exportCanvasPng(name: string, options: ExportOptions = {}): Promise<string | null> {
  const capture = options.capture ?? captureCanvasFrame;
  const blob = await capture({ backgroundColor: PNG_BACKGROUND, timeoutMs: options.timeoutMs });
  if (!blob) return null;
  const fileName = exportFileName(name, '.png');
  (options.download ?? downloadBlob)(blob, fileName);
  return fileName;
}

/** Exports the canvas as "<stem>.pdf", one page of the capture's size; like `exportCanvasPng`. */
export async function exportCanvasPdf(name: string, options: PdfExportOptions = {}): Promise<string | null> {
  const capture = options.capture ?? captureCanvasFrame;
  const [jsPDF, blob] = await Promise.all([
    options.jsPDF ? Promise.resolve(options.jsPDF) : loadJsPdf().catch((error: unknown) => Promise.reject(new ExportError(EXPORT_MESSAGES.pdfFailed, error))),
    capture({ backgroundColor: PDF_BACKGROUND, timeoutMs: options.timeoutMs }),
  ]);
  if (!blob) return null;
  let pdf: Blob;
  try {
    const { width, height } = await imageSize(blob);
    const page = pdfPageFor(width, height);
    const doc = new jsPDF({ orientation: page.orientation, unit: 'px', format: [page.width, page.height], hotfixes: ['px_scaling'], compress: true });
    doc.addImage(new Uint8Array(await blob.arrayBuffer()), 'PNG', 0, 0, page.width, page.height);
    pdf = doc.output('blob');
  } catch (error) {
    throw new ExportError(EXPORT_MESSAGES.pdfFailed, error);
  }
  const fileName = exportFileName(name, '.pdf');
  (options.download ?? downloadBlob)(pdf, fileName);
  return fileName;
}

/**
 * Prints the canvas alone: the frame prints its own document. Without a canvas frame the page
 * itself prints (its print styles let the canvas area grow to its full height).
 */
export function printCanvas(doc: Document = document): void {
  const frame = doc.getElementById(CANVAS_IFRAME_ID);
  const win = doc.defaultView ?? window;
  if (frame instanceof HTMLIFrameElement && frame.contentWindow) {
    postToFrame(frame.contentWindow, { type: 'print' }, frameTargetOrigin(frame.getAttribute('src') ?? '', win.location.href));
    return;
  }
  win.print();
}
