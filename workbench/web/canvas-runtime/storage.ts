// The frame's end of host-kept storage. The web view gives this page (origin quillo://canvas,
// not its top page's) session-only storage, so a host that keeps the canvas's data sends a
// snapshot before each render; the frame installs a facade over it, tags what it posts with the
// render's epoch, and relays the storage messages of its own nested HTML frame.
import {
  postToParent,
  readStorageMessage,
  readStorageResult,
  type StorageItem,
  type StorageSnapshotMessage,
  type StorageResultMessage,
  type StorageWriteMessage,
} from '@quillo/common/frame/protocol';
import { canvasStoragePrefix, installHostBackedStorage, DEFAULT_STORAGE_TIMEOUT_MS } from '@quillo/common/storage/index';
import { forgetSeenWrites, overlayWrites, recordWrite, type WriteLog } from '@quillo/common/storage/writeLog';

/** The render whose storage is in place; shared by reference, so a rebind updates every sender. */
interface Binding {
  epoch: number;
  key: string;
}

const RELAY_ID = 'relay:';

let bound: Binding | null = null;
let seq = 0;
const writeLog: WriteLog = new Map();
// The nested HTML frame of the current render and its entries as they are now: a document that
// reloads itself starts from these, not from the snapshot embedded at render time.
let nested: { win: Window; binding: Binding; items: Map<string, string> } | null = null;
const relayed = new Map<string, { win: Window; id: string; timer: ReturnType<typeof setTimeout> }>();
let relayCounter = 0;

// Requests may carry uncloneable values: unlike postToParent, this lets DataCloneError through.
function postRequestToParent(message: Record<string, unknown>): void {
  if (window.parent === window) throw new Error('The canvas storage has no host page.');
  window.parent.postMessage(message, '*');
}

function sendToHost(message: Record<string, unknown>, binding: Binding): void {
  if (message.type === 'storageWrite') {
    const write = message as unknown as StorageWriteMessage;
    seq += 1;
    recordWrite(writeLog, binding.key, seq, write.op, write.name, write.value);
    postToParent({ ...write, epoch: binding.epoch, seq });
  } else if (message.type === 'storageRequest') {
    postRequestToParent({ ...message, epoch: binding.epoch });
  }
}

/** True while the storage of the current render lives in the host. */
export function isHostBound(): boolean {
  return bound !== null;
}

/**
 * Installs the host-kept storage of the render that `snapshot` came with on this window and
 * confirms it to the host. Returns the entries a nested HTML document starts from.
 */
export function bindHostStorage(snapshot: StorageSnapshotMessage, prefix: string): StorageItem[] {
  const items = overlayWrites(snapshot.items, writeLog.get(snapshot.storageKey), snapshot.seq);
  forgetSeenWrites(writeLog, snapshot.seq);
  const binding: Binding = { epoch: snapshot.epoch, key: snapshot.storageKey };
  bound = binding;
  nested = null;
  installHostBackedStorage({ prefix, namespace: snapshot.storageKey, items }, (message) => sendToHost(message, binding));
  postToParent({ type: 'storageBound', epoch: snapshot.epoch });
  return items;
}

/**
 * A skipped render (same code and key) came with a snapshot: its epoch takes over and the
 * facade keeps its contents, which are newer than the host's.
 */
export function rebindHostStorage(snapshot: StorageSnapshotMessage): void {
  if (!bound || bound.key !== snapshot.storageKey) return;
  bound.epoch = snapshot.epoch;
  postToParent({ type: 'storageBound', epoch: snapshot.epoch });
}

/** The render uses the frame's own storage (its host sent no snapshot). */
export function unbindHostStorage(): void {
  bound = null;
  nested = null;
}

/** The nested HTML frame whose storage messages are relayed (only in host-bound renders). */
export function setNestedStorageFrame(win: Window | null, items: StorageItem[] = []): void {
  nested = win && bound ? { win, binding: bound, items: new Map(items) } : null;
  window.__cvNestedStorageItems = (prefix) =>
    nested && canvasStoragePrefix(nested.binding.key) === prefix ? Array.from(nested.items) : null;
}

function ownTargetOrigin(): string {
  return window.origin && window.origin !== 'null' ? window.origin : '*';
}

function answerNested(win: Window, message: StorageResultMessage): void {
  try {
    win.postMessage(message, ownTargetOrigin());
  } catch {
    // The nested frame is gone.
  }
}

/** Handles a message of the nested HTML frame; true when it came from that frame. */
export function handleNestedMessage(event: MessageEvent): boolean {
  if (!nested || event.source === null || event.source !== nested.win) return false;
  // A nested frame that navigated to another site keeps its window; it gets nothing.
  if (event.origin !== window.origin) return true;
  const message = readStorageMessage(event.data);
  if (!message || message.type === 'storageBound') return true;
  const { win, binding } = nested;
  if (message.type === 'storageWrite') {
    if (message.op === 'clear') nested.items.clear();
    else if (message.op === 'remove') nested.items.delete(message.name!);
    else nested.items.set(message.name!, message.value!);
    sendToHost({ type: 'storageWrite', op: message.op, name: message.name, value: message.value }, binding);
    return true;
  }
  const id = RELAY_ID + ++relayCounter;
  // The nested document gives up at its own timeout; forget the relay entry a little later.
  const timer = setTimeout(() => relayed.delete(id), DEFAULT_STORAGE_TIMEOUT_MS * 2);
  relayed.set(id, { win, id: message.id, timer });
  try {
    sendToHost({ type: 'storageRequest', id, op: message.op, key: message.key, value: message.value }, binding);
  } catch (error) {
    relayed.delete(id);
    clearTimeout(timer);
    const e = error as { name?: unknown; message?: unknown };
    answerNested(win, {
      type: 'storageResult',
      id: message.id,
      ok: false,
      error: { name: typeof e?.name === 'string' ? e.name : 'Error', message: typeof e?.message === 'string' ? e.message : String(error) },
    });
  }
  return true;
}

/** Passes the host's answer to a relayed request back to the nested frame that asked. */
export function handleStorageResult(data: unknown): void {
  const result = readStorageResult(data);
  if (!result || !result.id.startsWith(RELAY_ID)) return; // the frame window's own calls answer themselves
  const entry = relayed.get(result.id);
  if (!entry) return;
  relayed.delete(result.id);
  clearTimeout(entry.timer);
  answerNested(entry.win, { ...result, id: entry.id });
}
