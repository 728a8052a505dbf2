/**
 * The page's local storage, reached defensively: the getter itself throws where storage is
 * disabled, and every read may fail. Readers fall back to their defaults; writers choose whether
 * a failure matters to their caller.
 */

/** The page's local storage; throws where storage is unavailable. */
export function pageStorage(): Storage {
  const storage = globalThis.localStorage;
  if (!storage) throw new Error('Local storage is unavailable');
  return storage;
}

/** The stored text, or null when absent or storage cannot be read. */
export function readStoredText(key: string): string | null {
  try {
    return pageStorage().getItem(key);
  } catch {
    return null;
  }
}

/** Writes a text; false when storage refused it. */
export function writeStoredText(key: string, value: string): boolean {
  try {
    pageStorage().setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

/** Removes a key; failures are ignored. */
export function removeStoredKey(key: string): void {
  try {
    pageStorage().removeItem(key);
  } catch {
    // Nothing to do: the key stays until storage works again.
  }
}
