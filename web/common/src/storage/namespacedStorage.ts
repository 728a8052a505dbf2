declare global {
  interface Window {
    /** The browser's own local storage, kept once a facade wraps `localStorage`. */
    __cvRealLocalStorage?: Storage;
    /** Prefix of the facade now installed. */
    __cvStoragePrefix?: string;
  }
}

/**
 * Makes `window.localStorage` a facade that keeps every key under `prefix` in the real storage,
 * so canvases neither see nor clobber each other's keys or the host's.
 *
 * Self-contained: its source text is injected verbatim into nested documents, so it may use
 * nothing but its argument and the globals of the window it runs in. Never throws.
 */
export function installNamespacedStorage(prefix: string): void {
  try {
    const win = window;
    const real: Storage | undefined = win.__cvRealLocalStorage || win.localStorage;
    if (!real) return;
    win.__cvRealLocalStorage = real;
    if (win.__cvStoragePrefix === prefix) return;

    const ownKeys = (): string[] => {
      const keys: string[] = [];
      for (let i = 0; i < real.length; i++) {
        const k = real.key(i);
        if (k !== null && k.indexOf(prefix) === 0) keys.push(k);
      }
      return keys;
    };

    const facade = {
      getItem(key: unknown): string | null {
        return real.getItem(prefix + String(key));
      },
      setItem(key: unknown, value: unknown): void {
        real.setItem(prefix + String(key), String(value));
      },
      removeItem(key: unknown): void {
        real.removeItem(prefix + String(key));
      },
      clear(): void {
        const keys = ownKeys();
        for (let i = 0; i < keys.length; i++) real.removeItem(keys[i]);
      },
      key(index: number): string | null {
        const k = ownKeys()[Number(index)];
        return k === undefined ? null : k.slice(prefix.length);
      },
      get length(): number {
        return ownKeys().length;
      },
    };

    Object.defineProperty(win, 'localStorage', { configurable: true, get: () => facade });
    win.__cvStoragePrefix = prefix;
  } catch {
    // Some engines refuse to redefine localStorage; the canvas then uses the raw storage.
  }
}
