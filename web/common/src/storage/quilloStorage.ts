/** A canvas's durable key-value store, `window.quilloDesk.storage`. */
export interface QuilloStorage {
  get(key: IDBValidKey): Promise<unknown>;
  set(key: IDBValidKey, value: unknown): Promise<true>;
  remove(key: IDBValidKey): Promise<true>;
  keys(): Promise<IDBValidKey[]>;
  values(): Promise<unknown[]>;
  getAll(): Promise<Record<string, unknown>>;
  clear(): Promise<true>;
}

export interface QuilloDesk {
  storage?: QuilloStorage;
  [member: string]: unknown;
}

declare global {
  interface Window {
    quilloDesk?: QuilloDesk;
  }
}

/** Where `installQuilloStorage` puts the API: a window, or a plain holder (the storage host). */
export interface QuilloStorageTarget {
  indexedDB?: IDBFactory | null;
  quilloDesk?: QuilloDesk;
}

/**
 * Installs `window.quilloDesk.storage` over the IndexedDB database "quillodesk:" + namespace
 * (version 1, one store `kv` with out-of-line keys). Each operation opens the database, runs
 * one transaction and closes it again, so a backup restore or another tab never finds a
 * connection held open.
 *
 * Self-contained: its source text is injected verbatim into nested documents, so it may use
 * nothing but its argument and the globals of the window it runs in. Never throws; without
 * IndexedDB it installs nothing. `target` (default: the window) lets the workbench page open a
 * canvas's store without wearing it.
 */
export function installQuilloStorage(namespace: string, target?: QuilloStorageTarget): void {
  try {
    const win: QuilloStorageTarget = target || window;
    const idb = win.indexedDB;
    if (!idb) return;
    const name = 'quillodesk:' + namespace;

    const open = (): Promise<IDBDatabase> =>
      new Promise((resolve, reject) => {
        const req = idb.open(name, 1);
        req.onupgradeneeded = () => {
          const db = req.result;
          if (!db.objectStoreNames.contains('kv')) db.createObjectStore('kv');
        };
        req.onsuccess = () => resolve(req.result);
        req.onerror = () => reject(req.error);
      });

    // Runs one transaction; `issue` places the requests and returns how to read the result
    // once the transaction has completed.
    const run = <T>(mode: IDBTransactionMode, issue: (store: IDBObjectStore) => () => T): Promise<T> =>
      open().then(
        (db) =>
          new Promise<T>((resolve, reject) => {
            let tx: IDBTransaction;
            let finish: () => T;
            try {
              tx = db.transaction('kv', mode);
              finish = issue(tx.objectStore('kv'));
            } catch (e) {
              // Invalid key, uncloneable value, missing store: thrown before any request runs.
              try {
                tx!.abort();
              } catch {
                // Not started or already finished.
              }
              db.close();
              reject(e);
              return;
            }
            tx.oncomplete = () => {
              db.close();
              resolve(finish());
            };
            tx.onabort = () => {
              db.close();
              reject(tx.error || new Error('The key-value transaction was aborted.'));
            };
          }),
      );

    const storage = {
      get(key: IDBValidKey): Promise<unknown> {
        return run('readonly', (store) => {
          const req = store.get(key);
          return () => req.result;
        });
      },
      set(key: IDBValidKey, value: unknown): Promise<true> {
        return run('readwrite', (store) => {
          store.put(value, key);
          return () => true as const;
        });
      },
      remove(key: IDBValidKey): Promise<true> {
        return run('readwrite', (store) => {
          store.delete(key);
          return () => true as const;
        });
      },
      keys(): Promise<IDBValidKey[]> {
        return run('readonly', (store) => {
          const req = store.getAllKeys();
          return () => req.result;
        });
      },
      values(): Promise<unknown[]> {
        return run('readonly', (store) => {
          const req = store.getAll();
          return () => req.result;
        });
      },
      getAll(): Promise<Record<string, unknown>> {
        return run('readonly', (store) => {
          const keysReq = store.getAllKeys();
          const valuesReq = store.getAll();
          return () => {
            const out: Record<string, unknown> = {};
            const keys = keysReq.result;
            const values = valuesReq.result;
            for (let i = 0; i < keys.length; i++) {
              // defineProperty, so a key such as "__proto__" becomes a member like any other.
              Object.defineProperty(out, String(keys[i]), { value: values[i], enumerable: true, writable: true, configurable: true });
            }
            return out;
          };
        });
      },
      clear(): Promise<true> {
        return run('readwrite', (store) => {
          store.clear();
          return () => true as const;
        });
      },
    };

    if (!win.quilloDesk) win.quilloDesk = {};
    win.quilloDesk.storage = storage;
  } catch {
    // Leaves the canvas without window.quilloDesk.storage.
  }
}
