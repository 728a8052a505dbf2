/**
 * Captures the canvas frame for an export. The frame is on another origin, so the workbench
 * page cannot read its document: it lays the frame element out for a capture of the whole
 * content, asks the frame for a `screenshot`, and waits for the answer with that request's id.
 */
import { CANVAS_IFRAME_ID, frameTargetOrigin, postToFrame, readFrameToHostMessage } from '@quillo/common/frame/protocol';
import { ExportError, EXPORT_MESSAGES } from './messages';

/** How long a frame may take to answer; a capture of a long page takes a few seconds. */
export const CAPTURE_TIMEOUT_MS = 30_000;

export interface CaptureRequest {
  backgroundColor: string;
  timeoutMs?: number;
  /** The page holding the frame element; the current document when absent. */
  doc?: Document;
}

type Restore = () => void;

// Frame element styles that keep the frame to the renderer area; the capture lifts them.
const LIFTED_STYLES: Record<string, string> = { overflow: 'visible', height: 'auto', flex: 'none' };

function liftFrameElement(frame: HTMLIFrameElement): Restore {
  const saved = Object.keys(LIFTED_STYLES).map((name) => [name, frame.style.getPropertyValue(name)] as const);
  for (const [name, value] of Object.entries(LIFTED_STYLES)) frame.style.setProperty(name, value);
  return () => {
    for (const [name, value] of saved) {
      if (value === '') frame.style.removeProperty(name);
      else frame.style.setProperty(name, value);
    }
  };
}

function nextFrame(win: Window): Promise<void> {
  return new Promise((resolve) => win.requestAnimationFrame(() => resolve()));
}

let requestCount = 0;

function awaitAnswer(frame: HTMLIFrameElement, frameWindow: Window, request: CaptureRequest): Promise<Blob> {
  const win = frame.ownerDocument.defaultView ?? window;
  const id = `capture-${Date.now()}-${++requestCount}`;
  return new Promise<Blob>((resolve, reject) => {
    const finish = (outcome: () => void) => {
      win.clearTimeout(timer);
      win.removeEventListener('message', onMessage);
      frame.removeEventListener('load', onLoad);
      outcome();
    };
    const onMessage = (event: MessageEvent) => {
      if (event.source === null || event.source !== frameWindow) return;
      const message = readFrameToHostMessage(event.data);
      if (message?.type === 'screenshot-result' && message.id === id) finish(() => resolve(message.blob));
      else if (message?.type === 'screenshot-error' && message.id === id) finish(() => reject(new ExportError(EXPORT_MESSAGES.captureFailed, message.message)));
    };
    // The frame page was replaced (the canvas navigated it, or it was reloaded): no answer comes.
    const onLoad = () => finish(() => reject(new ExportError(EXPORT_MESSAGES.navigated)));
    const timer = win.setTimeout(() => finish(() => reject(new ExportError(EXPORT_MESSAGES.timedOut))), request.timeoutMs ?? CAPTURE_TIMEOUT_MS);
    win.addEventListener('message', onMessage);
    frame.addEventListener('load', onLoad);
    const src = frame.getAttribute('src') ?? '';
    postToFrame(
      frameWindow,
      { type: 'screenshot', id, backgroundColor: request.backgroundColor, fullHeight: true },
      frameTargetOrigin(src, win.location.href),
    );
  });
}

/**
 * The PNG of the canvas frame's whole content at twice its CSS pixel size, or null when the
 * page has no canvas frame. Fails with an `ExportError`; the frame element's styles are put
 * back whatever happens.
 */
export async function captureCanvasFrame(request: CaptureRequest): Promise<Blob | null> {
  const doc = request.doc ?? document;
  const frame = doc.getElementById(CANVAS_IFRAME_ID);
  if (!(frame instanceof HTMLIFrameElement) || !frame.contentWindow) return null;
  const frameWindow = frame.contentWindow;
  const restore = liftFrameElement(frame);
  try {
    const win = doc.defaultView ?? window;
    // The new layout must have been painted before the frame measures it.
    await nextFrame(win);
    await nextFrame(win);
    return await awaitAnswer(frame, frameWindow, request);
  } finally {
    restore();
  }
}
