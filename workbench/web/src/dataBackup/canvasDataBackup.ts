/**
 * Backup of one canvas's saved data: its local-storage keys and its key-value database. Canvas
 * storage lives in the workbench page's own storage (the frame is served it by messages), so
 * export and import work on this page's storage directly.
 */
import {
  canvasStoragePrefix,
  KV_DATABASE_VERSION,
  KV_STORE_NAME,
  kvDatabaseName,
} from '@quillo/common/storage/keys';

export const APP_DATA_SCHEMA = 'quillo-desk/app-data@1';
export const NOT_A_BACKUP = 'That file is not a ZOQ Apps data backup.';

/** Key order is the file's key order. */
export interface CanvasDataBackup {
  schema: typeof APP_DATA_SCHEMA;
  canvasId: string;
  localStorage: Record<string, string>;
  storage: Record<string, unknown>;
}

export interface BackupStorage {
  localStorage?: Storage;
  indexedDB?: IDBFactory;
}

const pageLocalStorage = (s: BackupStorage) => s.localStorage ?? window.localStorage;
const pageIndexedDB = (s: BackupStorage) => s.indexedDB ?? window.indexedDB;

/** "Contacts.jsx" → "Contacts-data.json"; no name → "app-data.json". */
export function canvasDataFileName(name: string | null | undefined): string {
  const base = typeof name === 'string' && name !== '' ? name : 'app';
  return base.replace(/\.[^.]*$/, '') + '-data.json';
}

export function openCanvasDatabase(canvasId: string, storage: BackupStorage = {}): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = pageIndexedDB(storage).open(kvDatabaseName(canvasId), KV_DATABASE_VERSION);
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(KV_STORE_NAME)) request.result.createObjectStore(KV_STORE_NAME);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

/** Every entry of the canvas's database; any failure reads as empty. */
export async function readCanvasDatabase(canvasId: string, storage: BackupStorage = {}): Promise<Record<string, unknown>> {
  let db: IDBDatabase | null = null;
  try {
    db = await openCanvasDatabase(canvasId, storage);
    const tx = db.transaction(KV_STORE_NAME, 'readonly');
    const store = tx.objectStore(KV_STORE_NAME);
    const keys = store.getAllKeys();
    const values = store.getAll();
    await new Promise<void>((resolve, reject) => {
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error);
    });
    const entries: Record<string, unknown> = {};
    keys.result.forEach((key, i) => {
      entries[String(key)] = values.result[i];
    });
    return entries;
  } catch {
    return {};
  } finally {
    db?.close();
  }
}

export async function exportCanvasData(canvasId: string, storage: BackupStorage = {}): Promise<CanvasDataBackup> {
  const local = pageLocalStorage(storage);
  const prefix = canvasStoragePrefix(canvasId);
  const items: Record<string, string> = {};
  for (let i = 0; i < local.length; i++) {
    const key = local.key(i);
    if (key !== null && key.startsWith(prefix)) items[key.slice(prefix.length)] = local.getItem(key) ?? '';
  }
  return { schema: APP_DATA_SCHEMA, canvasId, localStorage: items, storage: await readCanvasDatabase(canvasId, storage) };
}

const isPlainObject = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === 'object' && !Array.isArray(value);

export function isCanvasDataBackup(value: unknown): value is { schema: typeof APP_DATA_SCHEMA } {
  return isPlainObject(value) && value.schema === APP_DATA_SCHEMA;
}

/** The backup's two parts, checked whole before anything is written. */
function readBackup(backup: unknown): { local: Record<string, string>; entries: Record<string, unknown> } {
  if (!isCanvasDataBackup(backup)) throw new Error(NOT_A_BACKUP);
  const { localStorage: local = {}, storage: entries = {} } = backup as Record<string, unknown>;
  if (!isPlainObject(local) || !isPlainObject(entries)) throw new Error(NOT_A_BACKUP);
  if (!Object.values(local).every((value) => typeof value === 'string')) throw new Error(NOT_A_BACKUP);
  return { local: local as Record<string, string>, entries };
}

/** Puts per turn of the event loop, so a large backup does not hold the page. */
const PUTS_PER_TURN = 1000;

/** Local-storage keys all or none: a refused write puts back what was there before. Returns
 * the undo of a completed write. */
function writeLocalStorage(canvasId: string, items: Record<string, string>, storage: BackupStorage): () => void {
  const local = pageLocalStorage(storage);
  const prefix = canvasStoragePrefix(canvasId);
  const before: [string, string | null][] = [];
  const undo = () => {
    for (const [key, value] of before.reverse()) {
      if (value === null) local.removeItem(key);
      else local.setItem(key, value);
    }
  };
  try {
    for (const [name, value] of Object.entries(items)) {
      before.push([prefix + name, local.getItem(prefix + name)]);
      local.setItem(prefix + name, value);
    }
  } catch (error) {
    undo();
    throw error;
  }
  return undo;
}

/**
 * One read-write transaction puts the entries a slice per event-loop turn (each slice issued
 * from the last put's success, which keeps the transaction open), then writes the local keys
 * before it commits: a refused local key aborts the transaction and an aborted commit undoes
 * the local keys, so either all of the backup is written or none of it.
 */
async function writeAll(
  canvasId: string,
  items: Record<string, string>,
  entries: [string, unknown][],
  storage: BackupStorage,
): Promise<void> {
  const db = await openCanvasDatabase(canvasId, storage);
  try {
    await new Promise<void>((resolve, reject) => {
      const tx = db.transaction(KV_STORE_NAME, 'readwrite');
      const store = tx.objectStore(KV_STORE_NAME);
      let failure: unknown = null;
      let undoLocal: (() => void) | null = null;
      const abort = (error: unknown) => {
        failure ??= error;
        try {
          tx.abort();
        } catch {
          // Already finishing; onabort reports it.
        }
      };
      tx.oncomplete = () => resolve();
      tx.onabort = () => {
        undoLocal?.();
        reject(failure ?? tx.error ?? new Error('The data backup could not be written.'));
      };
      const putFrom = (start: number) => {
        try {
          const end = Math.min(start + PUTS_PER_TURN, entries.length);
          let last: IDBRequest | null = null;
          for (let i = start; i < end; i++) last = store.put(entries[i][1], entries[i][0]);
          if (last === null) return;
          last.onsuccess = () => {
            if (end < entries.length) putFrom(end);
            else {
              try {
                undoLocal = writeLocalStorage(canvasId, items, storage);
              } catch (error) {
                abort(error);
              }
            }
          };
        } catch (error) {
          // A value the database cannot keep: nothing of the transaction stays.
          abort(error);
        }
      };
      putFrom(0);
    });
  } finally {
    db.close();
  }
}

/**
 * Writes the backup into the canvas `canvasId` (whatever canvas it came from). Nothing is
 * cleared first. The whole backup is checked before anything is written, and nothing stays
 * half restored when a write is refused.
 */
export async function importCanvasData(canvasId: string, backup: unknown, storage: BackupStorage = {}): Promise<void> {
  const { local, entries } = readBackup(backup);
  const list = Object.entries(entries);
  if (list.length > 0) await writeAll(canvasId, local, list, storage);
  else writeLocalStorage(canvasId, local, storage);
}

/** Number of entries in a backup: local-storage keys plus database entries. */
export function backupItemCount(backup: CanvasDataBackup): number {
  return Object.keys(backup.localStorage).length + Object.keys(backup.storage).length;
}
