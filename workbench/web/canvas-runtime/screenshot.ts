// Captures the frame page's body for a host. The local copy of the capture library comes first,
// so export works offline; the ES-module CDN is only the fallback.
import type { ScreenshotErrorMessage, ScreenshotResultMessage } from '@quillo/common/frame/protocol';
import { formatRuntimeError } from '@quillo/common/pipeline/errors';
import { ESM_CDN_BASE_URL } from '@quillo/common/settings';

interface CaptureLibrary {
  domToBlob(node: Node, options: { backgroundColor: string; scale: number; type?: string }): Promise<Blob>;
}

const LOCAL_COPY = './vendor/modern-screenshot.mjs';
const CDN_COPY = `${ESM_CDN_BASE_URL}/modern-screenshot@4.4.39`;

let library: Promise<CaptureLibrary> | null = null;

function loadLibrary(): Promise<CaptureLibrary> {
  if (!library) {
    const local = new URL(LOCAL_COPY, import.meta.url).href;
    library = import(/* @vite-ignore */ local)
      .catch(() => import(/* @vite-ignore */ CDN_COPY))
      .then((mod: Partial<CaptureLibrary>) => {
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

export async function captureScreenshot(): Promise<ScreenshotResultMessage | ScreenshotErrorMessage> {
  try {
    const { domToBlob } = await loadLibrary();
    const blob = await domToBlob(document.body, { backgroundColor: '#f8fafc', scale: 2, type: 'image/png' });
    return { type: 'screenshot-result', blob };
  } catch (error) {
    return { type: 'screenshot-error', message: formatRuntimeError(error) };
  }
}
