// The per-canvas storage of a frame whose data lives in the host page. The web view gives a
// frame of another origin than its top page session-only storage: local storage and IndexedDB
// of `quillo://canvas/` would be gone after a restart. So the workbench keeps each canvas's data
// in its own storage (names of ./keys.ts) and the frame works on a copy: the local-storage facade
// starts from the host's snapshot, stays synchronous, and posts each change; the key-value API
// asks the host for every call.

/** What the frame page passes for one canvas (and embeds in a nested HTML document). */
export interface HostBackedStorageConfig {
  /** "__cv__:" + storage key + ":" (kept in `window.__cvStoragePrefix`). */
  prefix: string;
  /** The storage key; informational here, the host decides where data goes. */
  namespace: string;
  /** The canvas's local storage: names without the prefix and their texts, in storage order. */
  items: Array<[string, string]>;
  /** How long a key-value call waits for its answer. */
  timeoutMs?: number;
}

/** Posts a storage message toward the host; throws when the message cannot be cloned. */
export type StoragePost = (message: Record<string, unknown>) => void;

interface PendingReply {
  resolve(value: unknown): void;
  reject(error: unknown): void;
  timer: ReturnType<typeof setTimeout>;
}

interface HostBackedState {
  prefix: string;
  items: Map<string, string>;
  post: StoragePost;
  facade: Storage;
}

declare global {
  interface Window {
    __cvHostStorage?: HostBackedState;
    /** Key-value calls waiting for a `storageResult`, by id. */
    __cvStorageReplies?: Map<string, PendingReply>;
    /** On the frame page: its nested document's current entries for `prefix`, or null. */
    __cvNestedStorageItems?: (prefix: string) => Array<[string, string]> | null;
  }
}

export const DEFAULT_STORAGE_TIMEOUT_MS = 30_000;

/**
 * Installs, on the window it runs in, a `localStorage` facade over `config.items` and a
 * `window.quilloDesk.storage` whose calls are `storageRequest` messages. Without `post` it talks
 * to its parent window (the nested HTML frame to the frame page); answers are taken only from
 * the parent window. Installing again with the same prefix keeps the facade object and replaces
 * its contents.
 *
 * Self-contained: its source text is injected verbatim into nested documents, so it may use
 * nothing but its arguments and the globals of the window it runs in. Never throws.
 */
export function installHostBackedStorage(config: HostBackedStorageConfig, post?: StoragePost): void {
  try {
    const win = window;
    const prefix = String(config.prefix);
    const timeoutMs = typeof config.timeoutMs === 'number' && config.timeoutMs > 0 ? config.timeoutMs : 30000;
    const send: StoragePost =
      post ||
      function (message) {
        win.parent.postMessage(message, '*');
      };

    try {
      const real = win.__cvRealLocalStorage || win.localStorage;
      if (real) win.__cvRealLocalStorage = real;
    } catch {
      // Storage refused in this document: the facade does not need it.
    }

    // A nested document that reloads itself finds the snapshot of its render in its markup, but
    // the frame page has the entries as they are now.
    let entries: Iterable<[string, string]> = config.items;
    if (!post) {
      try {
        const current = win.parent !== win && win.parent.__cvNestedStorageItems ? win.parent.__cvNestedStorageItems(prefix) : null;
        if (current) entries = current;
      } catch {
        // The parent is not the frame page (another origin): the embedded snapshot stands.
      }
    }

    let state = win.__cvHostStorage;
    if (state && state.prefix === prefix) {
      state.items = new Map(entries);
      state.post = send;
    } else {
      const fresh = { prefix: prefix, items: new Map(entries), post: send } as HostBackedState;
      const tell = function (message: Record<string, unknown>) {
        try {
          fresh.post(message);
        } catch {
          // The host is gone; the change stays in this document only.
        }
      };
      fresh.facade = {
        getItem: function (key: unknown) {
          const value = fresh.items.get(String(key));
          return value === undefined ? null : value;
        },
        setItem: function (key: unknown, value: unknown) {
          const name = String(key);
          const text = String(value);
          fresh.items.set(name, text);
          tell({ type: 'storageWrite', op: 'set', name: name, value: text });
        },
        removeItem: function (key: unknown) {
          const name = String(key);
          fresh.items.delete(name);
          tell({ type: 'storageWrite', op: 'remove', name: name });
        },
        clear: function () {
          fresh.items.clear();
          tell({ type: 'storageWrite', op: 'clear' });
        },
        key: function (index: number) {
          const name = Array.from(fresh.items.keys())[Number(index)];
          return name === undefined ? null : name;
        },
        get length() {
          return fresh.items.size;
        },
      } as Storage;
      state = fresh;
      win.__cvHostStorage = state;
    }
    const facade = state.facade;
    Object.defineProperty(win, 'localStorage', {
      configurable: true,
      get: function () {
        return facade;
      },
    });
    win.__cvStoragePrefix = prefix;

    let replies = win.__cvStorageReplies;
    if (!replies) {
      const table = new Map<string, PendingReply>();
      replies = table;
      win.__cvStorageReplies = table;
      win.addEventListener('message', function (event) {
        const data = event.data;
        if (event.source !== win.parent || !data || typeof data !== 'object' || data.type !== 'storageResult') return;
        const pending = typeof data.id === 'string' ? table.get(data.id) : undefined;
        if (!pending) return;
        table.delete(data.id);
        clearTimeout(pending.timer);
        if (data.ok === true) {
          pending.resolve(data.value);
          return;
        }
        const error = data.error && typeof data.error === 'object' ? data.error : {};
        const name = typeof error.name === 'string' ? error.name : 'Error';
        const message = typeof error.message === 'string' ? error.message : 'The storage request failed.';
        let failure: Error;
        try {
          failure = new DOMException(message, name);
        } catch {
          failure = new Error(message);
          failure.name = name;
        }
        pending.reject(failure);
      });
    }

    const token = Math.random().toString(36).slice(2);
    let counter = 0;
    const request = function (op: string, key?: unknown, value?: unknown, withKey?: boolean, withValue?: boolean): Promise<unknown> {
      return new Promise(function (resolve, reject) {
        const id = 'kv:' + token + ':' + ++counter;
        const timer = setTimeout(function () {
          if (replies!.delete(id)) reject(new Error('The workbench did not answer the storage request in time.'));
        }, timeoutMs);
        replies!.set(id, { resolve: resolve, reject: reject, timer: timer });
        const message: Record<string, unknown> = { type: 'storageRequest', id: id, op: op };
        if (withKey) message.key = key;
        if (withValue) message.value = value;
        try {
          send(message);
        } catch (e) {
          // An uncloneable key or value (DataCloneError), or no host any more.
          replies!.delete(id);
          clearTimeout(timer);
          reject(e);
        }
      });
    };

    const storage = {
      get: function (key: IDBValidKey) {
        return request('get', key, undefined, true, false);
      },
      set: function (key: IDBValidKey, value: unknown) {
        return request('set', key, value, true, true);
      },
      remove: function (key: IDBValidKey) {
        return request('remove', key, undefined, true, false);
      },
      keys: function () {
        return request('keys');
      },
      values: function () {
        return request('values');
      },
      getAll: function () {
        return request('getAll').then(function (pairs) {
          const out: Record<string, unknown> = {};
          const list = Array.isArray(pairs) ? pairs : [];
          for (let i = 0; i < list.length; i++) {
            // defineProperty, so a key such as "__proto__" becomes a member like any other.
            Object.defineProperty(out, String(list[i][0]), { value: list[i][1], enumerable: true, writable: true, configurable: true });
          }
          return out;
        });
      },
      clear: function () {
        return request('clear');
      },
    };
    if (!win.quilloDesk) win.quilloDesk = {};
    win.quilloDesk.storage = storage as unknown as NonNullable<Window['quilloDesk']>['storage'];
  } catch {
    // Leaves the canvas with whatever storage it had.
  }
}
