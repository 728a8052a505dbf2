/**
 * Messages between a canvas frame page (`/canvas-runtime/index.html`, origin `quillo://canvas/`)
 * and the page that hosts it. Every host and the frame itself use this one module, so the type
 * names, member names and texts exist once.
 *
 * Rules both sides keep:
 * - The frame acts only on messages whose `event.source` is its parent window; a host only on
 *   messages whose source is its own frame element's content window.
 * - Data that is not an object, and any `type` a side does not handle, is ignored.
 * - The frame posts `ready` exactly once per page load; anything posted to it before that is lost,
 *   so a host holds the latest code until it sees `ready`.
 * - The frame posts with target "*" (it cannot know which page hosts it). A host posts with the
 *   frame's exact origin where it knows it (`frameTargetOrigin`).
 *
 * Per-canvas storage travels over the same channel. The web view gives a frame whose origin
 * differs from its top page session-only storage (local storage and IndexedDB are gone after
 * a restart), so a host that can keep data sends a `storageSnapshot` right before each `render`
 * and keeps the canvas's data in its own storage; the frame posts `storageWrite` for every
 * local-storage change and `storageRequest` for every key-value call. A host that sends no
 * snapshot (the share-view page) leaves the frame on its own storage, as before.
 */

export type CanvasKind = 'html' | 'component';

// ---------------------------------------------------------------------------------------------
// Host to frame

export interface RenderMessage {
  type: 'render';
  /** Absent or null counts as the empty string. */
  code?: string | null;
  /** Absent: the frame decides with its own HTML document test. */
  kind?: CanvasKind | null;
  /** Absent or empty: the storage key "shared". */
  storageKey?: string | null;
  /**
   * The component already compiled by the host (the workbench compiles in a worker of its own
   * page, which stays warm across frame pages); absent: the frame compiles `code` itself.
   */
  compiled?: string;
}

export interface ResetMessage {
  type: 'reset';
}

/**
 * Capture the frame page's body as a PNG at twice its CSS pixel size. Hosts that export name
 * the background and ask for the full content height; the frame answers with the same `id`.
 */
export interface ScreenshotMessage {
  type: 'screenshot';
  /** Echoed in the answer, so a host can tell its answer from an earlier request's. */
  id?: string;
  /** A CSS hex colour; `SCREENSHOT_BACKGROUND` when absent. */
  backgroundColor?: string;
  /**
   * Lay the page out at its full content height for the capture (a nested HTML document is
   * sized to its own full height), then put the former layout back.
   */
  fullHeight?: boolean;
}

/** Print the frame's own document (so only the canvas prints). Nothing is posted back. */
export interface PrintMessage {
  type: 'print';
}

/** One local-storage entry: name without the canvas prefix, and its text. */
export type StorageItem = [name: string, value: string];

/**
 * Sent right before a `render`: the canvas's local storage as the host keeps it. `epoch` names
 * this render on the storage channel; the frame tags what it posts for the render with it, and
 * the host maps it back to the storage key it rendered with (never a key the frame names).
 * `seq` is the last `storageWrite` sequence number the host has received from this frame page,
 * so the frame can lay its own later writes over the snapshot.
 */
export interface StorageSnapshotMessage {
  type: 'storageSnapshot';
  epoch: number;
  storageKey: string;
  items: StorageItem[];
  seq: number;
}

/** Error of a failed storage request, rebuilt in the frame as an exception with this name. */
export interface StorageError {
  name: string;
  message: string;
}

/** Answer to a `storageRequest` (also from the frame page to its nested HTML frame). */
export type StorageResultMessage =
  | { type: 'storageResult'; id: string; ok: true; value: unknown }
  | { type: 'storageResult'; id: string; ok: false; error: StorageError };

/**
 * Requests the frame accepts. Capture and print are requests because the host cannot reach into
 * the frame's document across origins. A canvas's stored data needs no request: the workbench
 * page keeps it itself.
 */
export type HostToFrameMessage = RenderMessage | ResetMessage | ScreenshotMessage | PrintMessage | StorageSnapshotMessage | StorageResultMessage;

export type HostToFrameType = HostToFrameMessage['type'];

export const HOST_TO_FRAME_TYPES: readonly HostToFrameType[] = ['render', 'reset', 'screenshot', 'print', 'storageSnapshot', 'storageResult'];

// ---------------------------------------------------------------------------------------------
// Frame to host

/** Where a module required by a component resolved. */
export type DependencySource = 'runtime' | 'vendor' | 'shadcn-shim' | 'cn-shim' | `cdn:${string}`;

export interface LoadDependency {
  /** The module name exactly as the transpiled code requires it. */
  name: string;
  source: DependencySource;
  status: 'loaded' | 'failed';
  /** Null when loaded. */
  error: string | null;
}

export interface LoadReport {
  /** The path the frame took, not the kind that was asked for. */
  kind: CanvasKind;
  /** Empty for HTML pages. */
  dependencies: LoadDependency[];
  status: 'rendered' | 'error';
  /** Null when rendered; else the same text as the `error` message that follows. */
  error: string | null;
}

export interface ReadyMessage {
  type: 'ready';
}

export interface LoadingLibsMessage {
  type: 'loadingLibs';
  libs: string[];
}

export interface LoadReportMessage {
  type: 'loadReport';
  report: LoadReport;
}

export interface RenderedMessage {
  type: 'rendered';
}

export interface ErrorMessage {
  type: 'error';
  message: string;
}

export interface ScreenshotResultMessage {
  type: 'screenshot-result';
  blob: Blob;
  /** The request's `id`, when it had one. */
  id?: string;
}

export interface ScreenshotErrorMessage {
  type: 'screenshot-error';
  message: string;
  id?: string;
}

export type StorageWriteOp = 'set' | 'remove' | 'clear';

/**
 * A local-storage change of the canvas. From the frame page to its host it carries `epoch` and
 * `seq`; from the nested HTML frame to the frame page it carries neither (the frame page adds
 * them for the nested frame it created).
 */
export interface StorageWriteMessage {
  type: 'storageWrite';
  epoch?: number;
  seq?: number;
  op: StorageWriteOp;
  /** For `set` and `remove`. */
  name?: string;
  /** For `set`. */
  value?: string;
}

export type StorageRequestOp = 'get' | 'set' | 'remove' | 'keys' | 'values' | 'getAll' | 'clear';

export const STORAGE_REQUEST_OPS: readonly StorageRequestOp[] = ['get', 'set', 'remove', 'keys', 'values', 'getAll', 'clear'];

/** A `window.quilloDesk.storage` call; answered by `storageResult` with the same `id`. */
export interface StorageRequestMessage {
  type: 'storageRequest';
  id: string;
  epoch?: number;
  op: StorageRequestOp;
  key?: unknown;
  value?: unknown;
}

/**
 * The frame has put the storage of render `epoch` in place: whatever it posts from now on
 * belongs to that render, so the host stops taking writes of earlier renders.
 */
export interface StorageBoundMessage {
  type: 'storageBound';
  epoch: number;
}

export type FrameToHostMessage =
  | ReadyMessage
  | LoadingLibsMessage
  | LoadReportMessage
  | RenderedMessage
  | ErrorMessage
  | ScreenshotResultMessage
  | ScreenshotErrorMessage
  | StorageWriteMessage
  | StorageRequestMessage
  | StorageBoundMessage;

export type FrameToHostType = FrameToHostMessage['type'];

export const FRAME_TO_HOST_TYPES: readonly FrameToHostType[] = [
  'ready',
  'loadingLibs',
  'loadReport',
  'rendered',
  'error',
  'screenshot-result',
  'screenshot-error',
  'storageWrite',
  'storageRequest',
  'storageBound',
];

export type FrameMessage = HostToFrameMessage | FrameToHostMessage;

// ---------------------------------------------------------------------------------------------
// Texts and names

/** Forwarded error event with neither a message nor an error object carrying one. */
export const UNKNOWN_IFRAME_ERROR = 'Unknown iframe error';
/** Dependency error of a built-in library whose page global is missing. */
export const RUNTIME_LIBRARY_GLOBAL_NOT_FOUND = 'Runtime library global not found.';
/** What a host shows for an `error` whose `message` is not a string; also "no error" formatted. */
export const UNKNOWN_RUNTIME_ERROR = 'Unknown runtime error.';

/** Background of a capture that names none: the frame page's own. */
export const SCREENSHOT_BACKGROUND = '#f8fafc';

/** Address of the frame page on the canvas origin. */
export const FRAME_PAGE_PATH = '/canvas-runtime/index.html';
/** The workbench's frame element. */
export const CANVAS_IFRAME_ID = 'canvas-iframe';
/**
 * Sandbox of every canvas frame (the workbench's frame elements and the nested HTML frame):
 * scripts, the frame's own origin (the canvas origin, so its storage and module loads work),
 * forms, dialogs, popups (which the shell's rules then handle) and downloads; not navigating
 * the top page, so a canvas can never take the workbench page away.
 */
export const CANVAS_FRAME_SANDBOX = 'allow-scripts allow-same-origin allow-forms allow-modals allow-popups allow-downloads';
/** The nested frame holding an HTML canvas inside the frame page. */
export const CANVAS_HTML_IFRAME_ID = 'canvas-html-iframe';
/** The frame page's mount element. */
export const FRAME_ROOT_ID = 'root';

/** A key-value call that got no answer in time (the installers carry this text inline). */
export const STORAGE_TIMEOUT_TEXT = 'The workbench did not answer the storage request in time.';
/** A key-value read of a render that the host no longer shows (or never rendered in this frame). */
export const STORAGE_NOT_SHOWN_TEXT = 'This canvas is no longer shown, so its storage cannot be read.';

// ---------------------------------------------------------------------------------------------
// Reading received data

function isObject(data: unknown): data is Record<string, unknown> {
  return typeof data === 'object' && data !== null;
}

/**
 * The frame's view of a received message: a typed request, or null for data that is not an
 * object or a type the frame does not handle. A `render` comes back with `code` as a string.
 */
export function readHostToFrameMessage(data: unknown): HostToFrameMessage | null {
  if (!isObject(data)) return null;
  switch (data.type) {
    case 'render': {
      const code = data.code == null ? '' : String(data.code);
      const kind = typeof data.kind === 'string' ? (data.kind as CanvasKind) : null;
      const storageKey = typeof data.storageKey === 'string' ? data.storageKey : null;
      return { type: 'render', code, kind, storageKey, ...(typeof data.compiled === 'string' ? { compiled: data.compiled } : {}) };
    }
    case 'reset':
      return { type: 'reset' };
    case 'screenshot': {
      const id = typeof data.id === 'string' ? { id: data.id } : {};
      const color = typeof data.backgroundColor === 'string' && HEX_COLOUR.test(data.backgroundColor) ? { backgroundColor: data.backgroundColor } : {};
      return { type: 'screenshot', ...id, ...color, ...(data.fullHeight === true ? { fullHeight: true } : {}) };
    }
    case 'print':
      return { type: 'print' };
    case 'storageSnapshot': {
      if (!isCount(data.epoch) || typeof data.storageKey !== 'string' || !Array.isArray(data.items)) return null;
      const items: StorageItem[] = [];
      for (const item of data.items) {
        if (Array.isArray(item) && typeof item[0] === 'string' && typeof item[1] === 'string') items.push([item[0], item[1]]);
      }
      return { type: 'storageSnapshot', epoch: data.epoch, storageKey: data.storageKey, items, seq: isCount(data.seq) ? data.seq : 0 };
    }
    case 'storageResult':
      return readStorageResult(data);
    default:
      return null;
  }
}

const HEX_COLOUR = /^#(?:[0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/i;

function isCount(value: unknown): value is number {
  return typeof value === 'number' && Number.isSafeInteger(value) && value >= 0;
}

/** A `storageResult`, or null when it has no string id. */
export function readStorageResult(data: unknown): StorageResultMessage | null {
  if (!isObject(data) || data.type !== 'storageResult' || typeof data.id !== 'string') return null;
  if (data.ok === true) return { type: 'storageResult', id: data.id, ok: true, value: data.value };
  const error = isObject(data.error) ? data.error : {};
  return {
    type: 'storageResult',
    id: data.id,
    ok: false,
    error: { name: typeof error.name === 'string' ? error.name : 'Error', message: typeof error.message === 'string' ? error.message : String(error.message ?? '') },
  };
}

/**
 * A storage message of a canvas document (the frame page, or the nested HTML frame to the frame
 * page), or null. `epoch` and `seq` are kept only when they are counts.
 */
export function readStorageMessage(data: unknown): StorageWriteMessage | StorageRequestMessage | StorageBoundMessage | null {
  if (!isObject(data)) return null;
  const epoch = isCount(data.epoch) ? { epoch: data.epoch } : {};
  switch (data.type) {
    case 'storageWrite': {
      const op = data.op;
      if (op === 'clear') return { type: 'storageWrite', ...epoch, ...(isCount(data.seq) ? { seq: data.seq } : {}), op };
      if ((op !== 'set' && op !== 'remove') || typeof data.name !== 'string') return null;
      if (op === 'set' && typeof data.value !== 'string') return null;
      return {
        type: 'storageWrite',
        ...epoch,
        ...(isCount(data.seq) ? { seq: data.seq } : {}),
        op,
        name: data.name,
        ...(op === 'set' ? { value: data.value as string } : {}),
      };
    }
    case 'storageRequest': {
      if (typeof data.id !== 'string' || !STORAGE_REQUEST_OPS.includes(data.op as StorageRequestOp)) return null;
      return { type: 'storageRequest', id: data.id, ...epoch, op: data.op as StorageRequestOp, key: data.key, value: data.value };
    }
    case 'storageBound':
      return isCount(data.epoch) ? { type: 'storageBound', epoch: data.epoch } : null;
    default:
      return null;
  }
}

function answerId(data: Record<string, unknown>): { id?: string } {
  return typeof data.id === 'string' ? { id: data.id } : {};
}

/**
 * A host's view of a received message: null for data that is not an object or of an unknown
 * type. Members are made safe to show: `libs` that is not an array becomes [], an error
 * `message` that is not a string becomes "Unknown runtime error.", and a `loadReport` without
 * an object `report` is dropped.
 */
export function readFrameToHostMessage(data: unknown): FrameToHostMessage | null {
  if (!isObject(data)) return null;
  switch (data.type) {
    case 'ready':
    case 'rendered':
      return { type: data.type };
    case 'loadingLibs':
      return { type: 'loadingLibs', libs: Array.isArray(data.libs) ? data.libs.map(String) : [] };
    case 'loadReport':
      return isObject(data.report) ? { type: 'loadReport', report: data.report as unknown as LoadReport } : null;
    case 'error':
      return { type: 'error', message: typeof data.message === 'string' ? data.message : UNKNOWN_RUNTIME_ERROR };
    case 'screenshot-error':
      return { type: 'screenshot-error', message: typeof data.message === 'string' ? data.message : UNKNOWN_RUNTIME_ERROR, ...answerId(data) };
    case 'screenshot-result':
      return data.blob instanceof Blob ? { type: 'screenshot-result', blob: data.blob, ...answerId(data) } : null;
    case 'storageWrite':
    case 'storageRequest':
    case 'storageBound':
      return readStorageMessage(data);
    default:
      return null;
  }
}

// ---------------------------------------------------------------------------------------------
// Posting

/**
 * Target origin for posting to a frame loaded from `src` (resolved against `base`): the frame's
 * own origin, so a frame that navigated elsewhere gets nothing. Custom schemes have an opaque
 * origin in the URL standard, but the web view treats `quillo://canvas` as a tuple origin, so
 * scheme and host are used there. "*" when no origin can be named (about:blank, srcdoc).
 */
export function frameTargetOrigin(src: string, base?: string): string {
  let url: URL;
  try {
    url = new URL(src, base);
  } catch {
    return '*';
  }
  if (url.origin !== 'null') return url.origin;
  if (url.host !== '' && url.protocol !== 'about:' && url.protocol !== 'data:' && url.protocol !== 'blob:') {
    return `${url.protocol}//${url.host}`;
  }
  return '*';
}

/** Posts a request to a frame; a frame that is gone or a refused target drops it silently. */
export function postToFrame(frameWindow: Window | null | undefined, message: HostToFrameMessage, targetOrigin = '*'): void {
  try {
    frameWindow?.postMessage(message, targetOrigin);
  } catch {
    // The frame was removed or navigated to another origin meanwhile.
  }
}

/** Posts to the parent window with target "*"; without a parent, or when posting throws, nothing happens. */
export function postToParent(message: FrameToHostMessage, win: Window = window): void {
  try {
    const parent = win.parent;
    if (parent && parent !== win) parent.postMessage(message, '*');
  } catch {
    // No parent any more.
  }
}
