// The host side of per-canvas storage: a page that shows a canvas frame keeps the canvas's data
// in its OWN storage and serves it to the frame by messages. The web view gives a frame of
// another origin than its top page session-only storage, while the workbench page's storage
// (quillo://app) persists; the names are the canvas's usual ones ("__cv__:" + key + ":" + name,
// database "quillodesk:" + key), so the data backup finds them in the workbench page.
import {
  postToFrame,
  readStorageMessage,
  STORAGE_NOT_SHOWN_TEXT,
  type HostToFrameMessage,
  type StorageError,
  type StorageItem,
  type StorageRequestMessage,
  type StorageWriteMessage,
} from '../frame/protocol';
import { canvasStoragePrefix, effectiveStorageKey } from './keys';
import { installQuilloStorage, type QuilloStorage, type QuilloStorageTarget } from './quilloStorage';

export interface StorageHostOptions {
  /** The own frame element's content window; only its messages are answered. */
  frameWindow(): Window | null | undefined;
  /** Target origin for posting to the frame ("*" when it cannot be named). */
  targetOrigin(): string;
  /** Default: this page's local storage. */
  localStorage?: Storage | null;
  /** Default: this page's IndexedDB. */
  indexedDB?: IDBFactory | null;
  /** Where failed writes are reported; default console.warn. */
  warn?(message: string, error: unknown): void;
}

export interface StorageHost {
  /** Posts the `storageSnapshot` of `storageKey` ("shared" when empty); call right before `render`. */
  beforeRender(storageKey: string | null | undefined): void;
  /** A new frame page announced itself (`ready`): earlier renders are gone. */
  pageLoaded(): void;
  /**
   * Handles a storage message of the own frame. True when the message was one (answered or
   * dropped), false for any other message, which the caller handles.
   */
  handleMessage(event: MessageEvent): boolean;
}

const WRITE_OPS = new Set(['set', 'remove', 'clear']);

function safeDefaultLocalStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/** The canvas's local-storage entries in the page's storage order, prefix removed. */
export function readCanvasItems(storage: Storage, storageKey: string): StorageItem[] {
  const prefix = canvasStoragePrefix(storageKey);
  const items: StorageItem[] = [];
  for (let i = 0; i < storage.length; i++) {
    const key = storage.key(i);
    if (key === null || !key.startsWith(prefix)) continue;
    const value = storage.getItem(key);
    if (value !== null) items.push([key.slice(prefix.length), value]);
  }
  return items;
}

/** Applies one local-storage change of a canvas to the page's storage. */
export function applyCanvasWrite(storage: Storage, storageKey: string, write: Pick<StorageWriteMessage, 'op' | 'name' | 'value'>): void {
  const prefix = canvasStoragePrefix(storageKey);
  if (write.op === 'clear') {
    const own: string[] = [];
    for (let i = 0; i < storage.length; i++) {
      const key = storage.key(i);
      if (key !== null && key.startsWith(prefix)) own.push(key);
    }
    for (const key of own) storage.removeItem(key);
  } else if (write.op === 'set') {
    storage.setItem(prefix + write.name, write.value ?? '');
  } else {
    storage.removeItem(prefix + write.name);
  }
}

function errorOf(error: unknown): StorageError {
  const e = error as { name?: unknown; message?: unknown } | null;
  return {
    name: e && typeof e.name === 'string' ? e.name : 'Error',
    message: e && typeof e.message === 'string' ? e.message : String(error),
  };
}

export function createStorageHost(options: StorageHostOptions): StorageHost {
  const storage = options.localStorage !== undefined ? options.localStorage : safeDefaultLocalStorage();
  const idb = options.indexedDB !== undefined ? options.indexedDB : typeof indexedDB === 'undefined' ? null : indexedDB;
  const warn = options.warn ?? ((message: string, error: unknown) => console.warn(message, error));

  // Epochs name renders on the storage channel. They only grow (also across page loads), so a
  // message of an earlier page can never pass for one of the current page.
  let lastEpoch = 0;
  let epochs = new Map<number, string>();
  let current = 0;
  let floor = 0;
  let seenSeq = 0;
  const stores = new Map<string, QuilloStorage | null>();

  const kvStore = (storageKey: string): QuilloStorage | null => {
    if (!stores.has(storageKey)) {
      const holder: QuilloStorageTarget = { indexedDB: idb };
      installQuilloStorage(storageKey, holder);
      stores.set(storageKey, holder.quilloDesk?.storage ?? null);
    }
    return stores.get(storageKey) ?? null;
  };

  // Writes of a render stay welcome until the frame confirms a newer one (messages keep their
  // order, so by then all of them have arrived); reads only for the render now shown.
  const writableKey = (epoch: number | undefined): string | null =>
    epoch !== undefined && epoch >= floor ? (epochs.get(epoch) ?? null) : null;
  const readableKey = (epoch: number | undefined): string | null => (epoch !== undefined && epoch === current ? (epochs.get(epoch) ?? null) : null);

  const post = (win: Window, message: HostToFrameMessage) => postToFrame(win, message, options.targetOrigin());

  const onWrite = (message: StorageWriteMessage) => {
    if (message.seq !== undefined && message.seq > seenSeq) seenSeq = message.seq;
    const key = writableKey(message.epoch);
    if (key === null || !storage) return;
    try {
      applyCanvasWrite(storage, key, message);
    } catch (error) {
      warn(`Could not save the local storage of canvas "${key}".`, error);
    }
  };

  const onRequest = (win: Window, message: StorageRequestMessage) => {
    const key = WRITE_OPS.has(message.op) ? writableKey(message.epoch) : readableKey(message.epoch);
    const reply = (result: Promise<unknown>) => {
      result.then(
        (value) => post(win, { type: 'storageResult', id: message.id, ok: true, value }),
        (error: unknown) => post(win, { type: 'storageResult', id: message.id, ok: false, error: errorOf(error) }),
      );
    };
    if (key === null) {
      reply(Promise.reject({ name: 'InvalidStateError', message: STORAGE_NOT_SHOWN_TEXT }));
      return;
    }
    const kv = kvStore(key);
    if (!kv) {
      reply(Promise.reject({ name: 'NotSupportedError', message: 'The workbench has no IndexedDB to keep canvas data in.' }));
      return;
    }
    const k = message.key as IDBValidKey;
    switch (message.op) {
      case 'get':
        return reply(kv.get(k));
      case 'set':
        return reply(kv.set(k, message.value));
      case 'remove':
        return reply(kv.remove(k));
      case 'keys':
        return reply(kv.keys());
      case 'values':
        return reply(kv.values());
      case 'getAll':
        // As pairs: the frame rebuilds the object, so every key arrives as a plain member.
        return reply(kv.getAll().then((all) => Object.keys(all).map((name) => [name, all[name]])));
      case 'clear':
        return reply(kv.clear());
    }
  };

  return {
    beforeRender(storageKey) {
      const win = options.frameWindow();
      if (!win) return;
      const key = effectiveStorageKey(storageKey);
      const epoch = ++lastEpoch;
      epochs.set(epoch, key);
      current = epoch;
      let items: StorageItem[] = [];
      try {
        if (storage) items = readCanvasItems(storage, key);
      } catch (error) {
        warn(`Could not read the local storage of canvas "${key}".`, error);
      }
      post(win, { type: 'storageSnapshot', epoch, storageKey: key, items, seq: seenSeq });
    },

    pageLoaded() {
      epochs = new Map();
      current = 0;
      floor = 0;
      seenSeq = 0;
    },

    handleMessage(event) {
      const win = options.frameWindow();
      if (!win || event.source === null || event.source !== win) return false;
      const message = readStorageMessage(event.data);
      if (!message) return false;
      // A frame that navigated to another origin keeps its window; it gets nothing.
      const origin = options.targetOrigin();
      if (origin !== '*' && event.origin !== origin) return true;
      switch (message.type) {
        case 'storageWrite':
          onWrite(message);
          break;
        case 'storageRequest':
          onRequest(win, message);
          break;
        case 'storageBound':
          if (epochs.has(message.epoch) && message.epoch > floor) {
            floor = message.epoch;
            for (const epoch of epochs.keys()) if (epoch < floor) epochs.delete(epoch);
          }
          break;
      }
      return true;
    },
  };
}
