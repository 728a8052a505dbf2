// The canvas frame: message listener and render dispatch. Canvas code runs here, on the canvas
// origin, and talks to its host only through the messages of the frame protocol.
import {
  CANVAS_FRAME_SANDBOX,
  CANVAS_HTML_IFRAME_ID,
  FRAME_ROOT_ID,
  postToParent,
  readHostToFrameMessage,
  type FrameToHostMessage,
  type StorageItem,
  type StorageSnapshotMessage,
} from '@quillo/common/frame/protocol';
import { frameRefusal, isHostOrigin, originOf, parentOriginOf } from '@quillo/common/frame/origins';
import { WORKBENCH_ORIGIN } from '@quillo/common/settings';
import { htmlCanvasSrcdoc, looksLikeHtmlDocument } from '@quillo/common/frame/html';
import { canvasStoragePrefix, effectiveStorageKey, installCanvasStorage } from '@quillo/common/storage/index';
import { renderComponentCanvas, unmountComponentCanvas, warmUpPipeline } from '@quillo/common/pipeline/index';
import { formatRuntimeError } from '@quillo/common/pipeline/errors';
import { captureScreenshot, printCanvasDocument } from './screenshot';
import {
  bindHostStorage,
  handleNestedMessage,
  handleStorageResult,
  isHostBound,
  rebindHostStorage,
  setNestedStorageFrame,
  unbindHostStorage,
} from './storage';

/** Performance mark set once the page is warm (libraries loaded, a sample rendered). */
export const FRAME_WARM_MARK = 'canvas-frame-warm';

let mount: HTMLElement;

// The last render that was not skipped; null code means none (start, or after `reset`).
let lastRenderedCode: string | null = null;
let lastStorageKey: string | null = null;

// Bumped by every render that is not skipped and by `reset`; an asynchronous render whose number
// is no longer current has been overtaken and must neither post nor mount.
let renderGeneration = 0;

// The host's storage snapshot for the render that follows it, if the host keeps storage.
let pendingSnapshot: StorageSnapshotMessage | null = null;

// Set once the page is being left (the canvas navigated its own frame away): from the start of
// the navigation, before the capture it breaks can fail.
let leavingPage = false;
for (const event of ['beforeunload', 'pagehide']) {
  addEventListener(event, () => {
    leavingPage = true;
  });
}

/**
 * The HTML path: a nested frame of the canvas origin whose document starts with the storage
 * shim. `hostItems`: the canvas's entries when its host keeps its storage.
 */
export function renderHtmlCanvas(html: string, storagePrefix: string | null, storageKey: string, hostItems: StorageItem[] | null = null): void {
  // Unmount now: a scheduled unmount would later remove nodes that the next line detaches.
  unmountComponentCanvas();
  mount.replaceChildren();

  const frame = document.createElement('iframe');
  frame.id = CANVAS_HTML_IFRAME_ID;
  frame.title = 'Canvas HTML document';
  frame.setAttribute('style', 'width:100%;height:100%;border:0;display:block;');
  frame.setAttribute('sandbox', CANVAS_FRAME_SANDBOX);
  frame.srcdoc = htmlCanvasSrcdoc(html, storagePrefix, storageKey, hostItems);
  mount.appendChild(frame);
  setNestedStorageFrame(hostItems ? frame.contentWindow : null, hostItems ?? []);

  document.documentElement.style.height = '100%';
  document.body.style.height = '100%';
  mount.style.height = '100%';

  postToParent({ type: 'loadReport', report: { kind: 'html', dependencies: [], status: 'rendered', error: null } });
  postToParent({ type: 'rendered' });
}

/** The storage of a render: kept by the host when it sent a snapshot for this key, else the frame's own. */
function installRenderStorage(prefix: string, key: string, snapshot: StorageSnapshotMessage | null): StorageItem[] | null {
  if (snapshot && snapshot.storageKey === key) return bindHostStorage(snapshot, prefix);
  if (isHostBound()) {
    // The facade on this window is the host-kept one; the own-storage installer must not take
    // it for its own just because the prefix is equal.
    unbindHostStorage();
    delete window.__cvStoragePrefix;
  }
  installCanvasStorage(prefix, key);
  return null;
}

/**
 * Renders a canvas in place of whatever the frame shows; reports only through messages, never
 * rejects. `snapshot`: the host's storage snapshot sent with this render, if any; `compiled`:
 * the component as the host compiled it, if it did.
 */
export async function renderCanvas(
  code: string,
  kind: string | null | undefined,
  storageKey: string | null | undefined,
  snapshot: StorageSnapshotMessage | null = null,
  compiled?: string,
): Promise<void> {
  const key = effectiveStorageKey(storageKey);
  if (code === lastRenderedCode && key === lastStorageKey) {
    if (snapshot) rebindHostStorage(snapshot);
    return;
  }
  lastRenderedCode = code;
  lastStorageKey = key;
  const generation = ++renderGeneration;

  const prefix = canvasStoragePrefix(key);
  const hostItems = installRenderStorage(prefix, key, snapshot);

  if (code === '') {
    unmountComponentCanvas();
    mount.replaceChildren();
    postToParent({ type: 'rendered' });
    return;
  }

  if (kind === 'html' || (kind == null && looksLikeHtmlDocument(code))) {
    try {
      renderHtmlCanvas(code, prefix, key, hostItems);
    } catch (error) {
      const message = formatRuntimeError(error);
      postToParent({ type: 'loadReport', report: { kind: 'html', dependencies: [], status: 'error', error: message } });
      postToParent({ type: 'error', message });
    }
    return;
  }

  if (mount.querySelector(`#${CANVAS_HTML_IFRAME_ID}`)) mount.replaceChildren();

  const isCurrent = () => generation === renderGeneration;
  const post = (message: FrameToHostMessage) => {
    if (isCurrent()) postToParent(message);
  };
  try {
    await renderComponentCanvas({ code, ...(compiled === undefined ? {} : { compiled }), storageKey: key, mount, post, isCurrent });
  } catch (error) {
    const message = formatRuntimeError(error);
    post({ type: 'loadReport', report: { kind: 'component', dependencies: [], status: 'error', error: message } });
    post({ type: 'error', message });
  }
}

/** Forgets the last render, so the same code renders afresh, and unmounts a component at once. */
export function resetCanvas(): void {
  lastRenderedCode = null;
  lastStorageKey = null;
  renderGeneration++;
  unmountComponentCanvas();
}

function onMessage(event: MessageEvent): void {
  if (handleNestedMessage(event)) return;
  if (window.parent === window || event.source !== window.parent || !isHostOrigin(event.origin)) return;
  const message = readHostToFrameMessage(event.data);
  if (!message) return;
  switch (message.type) {
    case 'storageSnapshot':
      pendingSnapshot = message;
      break;
    case 'storageResult':
      handleStorageResult(message);
      break;
    case 'render': {
      const snapshot = pendingSnapshot;
      pendingSnapshot = null;
      void renderCanvas(message.code ?? '', message.kind, message.storageKey, snapshot, message.compiled);
      break;
    }
    case 'reset':
      resetCanvas();
      break;
    case 'screenshot':
      // A page being left answers nothing: its host sees the next page load and says so, which
      // tells the user more than the capture error that unloading causes.
      void captureScreenshot(message).then((answer) => {
        if (!leavingPage) postToParent(answer);
      });
      break;
    case 'print':
      printCanvasDocument();
      break;
  }
}

/**
 * Start-up: take the mount element, listen, then post `ready` as the last step. Off the canvas
 * origin, or under a parent that is neither the workbench page nor a page of the canvas origin,
 * the page does nothing at all.
 */
export function startFrame(): void {
  const refusal = frameRefusal(originOf(window.location), parentOriginOf(window));
  if (refusal) {
    console.error(refusal);
    return;
  }
  mount = document.getElementById(FRAME_ROOT_ID) ?? document.body.appendChild(Object.assign(document.createElement('div'), { id: FRAME_ROOT_ID }));
  window.addEventListener('message', onMessage);
  postToParent({ type: 'ready' });
  // The workbench compiles canvases in a worker of its own page, which stays warm across frame
  // pages; this page then never needs the compiler unless that worker fails.
  warmUpPipeline({ compiler: parentOriginOf(window) !== WORKBENCH_ORIGIN, onWarm: () => performance.mark(FRAME_WARM_MARK) });
}
