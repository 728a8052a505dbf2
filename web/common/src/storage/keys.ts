// Names of a canvas's own storage. The frame, the packaged-app runtime and the data backup all
// derive them here, so a canvas finds its data wherever it runs.

/** Storage key of a render that names none (the share-view page sends none). */
export const SHARED_STORAGE_KEY = 'shared';

export const CANVAS_STORAGE_PREFIX_START = '__cv__:';
export const KV_DATABASE_PREFIX = 'quillodesk:';
export const KV_DATABASE_VERSION = 1;
export const KV_STORE_NAME = 'kv';

/** The given key, or "shared" when it is missing or empty. */
export function effectiveStorageKey(storageKey?: string | null): string {
  return typeof storageKey === 'string' && storageKey !== '' ? storageKey : SHARED_STORAGE_KEY;
}

/** Local-storage prefix of a canvas: "__cv__:" + key + ":". */
export function canvasStoragePrefix(storageKey: string): string {
  return CANVAS_STORAGE_PREFIX_START + storageKey + ':';
}

/** IndexedDB database of a canvas's key-value store. */
export function kvDatabaseName(namespace: string): string {
  return KV_DATABASE_PREFIX + namespace;
}
