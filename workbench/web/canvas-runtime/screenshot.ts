// Captures the frame page's body for a host, with the local copy of the capture library (built
// from npm beside this page), so export works offline and no downloaded code is needed.
import {
  CANVAS_HTML_IFRAME_ID,
  FRAME_ROOT_ID,
  SCREENSHOT_BACKGROUND,
  type ScreenshotErrorMessage,
  type ScreenshotMessage,
  type ScreenshotResultMessage,
} from '@quillo/common/frame/protocol';
import { formatRuntimeError } from '@quillo/common/pipeline/errors';

interface CaptureLibrary {
  domToBlob(node: Node, options: { backgroundColor: string; scale: number; type?: string }): Promise<Blob>;
}

const LOCAL_COPY = './vendor/modern-screenshot.mjs';

let library: Promise<CaptureLibrary> | null = null;

function loadLibrary(): Promise<CaptureLibrary> {
  if (!library) {
    library = import(/* @vite-ignore */ new URL(LOCAL_COPY, import.meta.url).href).then((mod: Partial<CaptureLibrary>) => {
      if (typeof mod.domToBlob !== 'function') throw new Error('The screenshot library has no domToBlob export.');
      return mod as CaptureLibrary;
    });
    // A failed load is tried again on the next request.
    library.catch(() => {
      library = null;
    });
  }
  return library;
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

type Restore = () => void;

/** Sets inline style properties and returns what puts the former values back. */
function setStyles(element: HTMLElement, values: Record<string, string>): Restore {
  const hadStyle = element.hasAttribute('style');
  const saved = Object.keys(values).map((name) => [name, element.style.getPropertyValue(name), element.style.getPropertyPriority(name)] as const);
  for (const [name, value] of Object.entries(values)) element.style.setProperty(name, value);
  return () => {
    for (const [name, value, priority] of saved) {
      if (value === '') element.style.removeProperty(name);
      else element.style.setProperty(name, value, priority);
    }
    if (!hadStyle && element.getAttribute('style') === '') element.removeAttribute('style');
  };
}

/** Height of a same-origin document's whole content, or null when it cannot be read. */
function documentHeight(frame: HTMLIFrameElement): number | null {
  try {
    const doc = frame.contentDocument;
    if (!doc?.documentElement) return null;
    return Math.max(doc.documentElement.scrollHeight, doc.body?.scrollHeight ?? 0);
  } catch {
    return null;
  }
}

/**
 * Lays the page out at its full content height: no clipping and automatic heights on the
 * document, the body and the mount element, and a nested HTML document's frame as tall as that
 * document, so a capture of the body holds everything, not only the visible part.
 */
function layOutFullHeight(): Restore {
  const auto = { height: 'auto', overflow: 'visible' };
  const restores: Restore[] = [setStyles(document.documentElement, auto), setStyles(document.body, auto)];
  const mount = document.getElementById(FRAME_ROOT_ID);
  if (mount) restores.push(setStyles(mount, auto));
  const nested = document.getElementById(CANVAS_HTML_IFRAME_ID);
  if (nested instanceof HTMLIFrameElement) {
    const height = documentHeight(nested);
    if (height !== null) restores.push(setStyles(nested, { height: `${height}px` }));
  }
  return () => {
    for (const restore of restores.reverse()) restore();
  };
}

/** Answers a `screenshot` request; never rejects. */
export async function captureScreenshot(request: ScreenshotMessage = { type: 'screenshot' }): Promise<ScreenshotResultMessage | ScreenshotErrorMessage> {
  const id = request.id !== undefined ? { id: request.id } : {};
  let restore: Restore = () => {};
  try {
    const { domToBlob } = await loadLibrary();
    if (request.fullHeight) {
      restore = layOutFullHeight();
      // The new layout must have been painted before it is captured.
      await nextFrame();
      await nextFrame();
    }
    const blob = await domToBlob(document.body, { backgroundColor: request.backgroundColor ?? SCREENSHOT_BACKGROUND, scale: 2, type: 'image/png' });
    return { type: 'screenshot-result', blob, ...id };
  } catch (error) {
    return { type: 'screenshot-error', message: formatRuntimeError(error), ...id };
  } finally {
    restore();
  }
}

/**
 * Prints the canvas alone, not the page that hosts it: an HTML canvas's own document (so its
 * whole length prints, not the nested frame's box), else the frame page's.
 */
export function printCanvasDocument(): void {
  const nested = document.getElementById(CANVAS_HTML_IFRAME_ID);
  const target = (nested instanceof HTMLIFrameElement && nested.contentWindow) || window;
  try {
    target.focus();
    target.print();
  } catch {
    // A nested document that is gone: print the page itself.
    window.print();
  }
}
