import { describe, expect, it } from 'vitest';
import { JSDOM } from 'jsdom';
import { IDBFactory } from 'fake-indexeddb';
import { canvasStoragePrefix, effectiveStorageKey, kvDatabaseName, storageShimSource } from './index';
import type { QuilloStorage } from './quilloStorage';

type CanvasWindow = Window & typeof globalThis;

// Each test gets a window of its own realm, and the installers are run there from their source
// text, as the nested HTML frame runs them: this also proves they are self-contained.
function freshWindow(options: { indexedDB?: boolean } = {}): CanvasWindow {
  const dom = new JSDOM('<!doctype html><p>canvas</p>', { url: 'https://canvas.test/canvas-runtime/index.html', runScripts: 'outside-only' });
  const win = dom.window as unknown as CanvasWindow;
  if (options.indexedDB !== false) Object.defineProperty(win, 'indexedDB', { value: new IDBFactory(), configurable: true });
  else Object.defineProperty(win, 'indexedDB', { value: undefined, configurable: true });
  return win;
}

function install(win: CanvasWindow, storageKey?: string | null): void {
  const key = effectiveStorageKey(storageKey);
  win.eval(storageShimSource(canvasStoragePrefix(key), key));
}

function kv(win: CanvasWindow): QuilloStorage {
  const storage = win.quilloDesk?.storage;
  if (!storage) throw new Error('no key-value API installed');
  return storage;
}

describe('storage names', () => {
  it.each([
    [undefined, 'shared', '__cv__:shared:', 'quillodesk:shared'],
    [null, 'shared', '__cv__:shared:', 'quillodesk:shared'],
    ['', 'shared', '__cv__:shared:', 'quillodesk:shared'],
    ['guest', 'guest', '__cv__:guest:', 'quillodesk:guest'],
    ['1718000000000', '1718000000000', '__cv__:1718000000000:', 'quillodesk:1718000000000'],
  ])('key %j -> %s, %s, %s', (given, key, prefix, db) => {
    expect(effectiveStorageKey(given)).toBe(key);
    expect(canvasStoragePrefix(key)).toBe(prefix);
    expect(kvDatabaseName(key)).toBe(db);
  });

  it('keeps markup in a storage key from closing the shim script', () => {
    const src = storageShimSource(canvasStoragePrefix('</script><b>'), '</script><b>');
    expect(src).not.toMatch(/<\/script/i);
    const win = freshWindow();
    win.eval(src);
    win.localStorage.setItem('k', 'v');
    expect(win.__cvRealLocalStorage!.getItem('__cv__:</script><b>:k')).toBe('v');
  });
});

describe('local-storage facade', () => {
  it('gives two canvases their own value for the same key', () => {
    const win = freshWindow();
    install(win, 'a');
    win.localStorage.setItem('score', '1');
    install(win, 'b');
    win.localStorage.setItem('score', '2');
    expect(win.localStorage.getItem('score')).toBe('2');
    install(win, 'a');
    expect(win.localStorage.getItem('score')).toBe('1');
    expect(win.__cvRealLocalStorage!.getItem('__cv__:a:score')).toBe('1');
    expect(win.__cvRealLocalStorage!.getItem('__cv__:b:score')).toBe('2');
  });

  it('hides the host keys from length, key() and clear()', () => {
    const win = freshWindow();
    win.localStorage.setItem('tovik_canvases_v2', '[]');
    win.localStorage.setItem('__cv__:other:x', 'theirs');
    install(win, 'mine');
    win.localStorage.setItem('x', '1');
    win.localStorage.setItem('y', '2');

    expect(win.localStorage.length).toBe(2);
    expect([win.localStorage.key(0), win.localStorage.key(1)].sort()).toEqual(['x', 'y']);
    expect(win.localStorage.key(2)).toBeNull();
    expect(win.localStorage.key(-1)).toBeNull();

    win.localStorage.clear();
    expect(win.localStorage.length).toBe(0);
    const real = win.__cvRealLocalStorage!;
    expect(real.getItem('tovik_canvases_v2')).toBe('[]');
    expect(real.getItem('__cv__:other:x')).toBe('theirs');
    expect(real.length).toBe(2);
  });

  it('stores values as text, and only through its methods', () => {
    const win = freshWindow();
    install(win, 'c');
    win.localStorage.setItem('n', 5 as unknown as string);
    expect(win.localStorage.getItem('n')).toBe('5');
    expect(win.localStorage.getItem('never')).toBeNull();
    win.localStorage.removeItem('n');
    expect(win.localStorage.getItem('n')).toBeNull();

    (win.localStorage as unknown as Record<string, string>).direct = 'x';
    expect(win.localStorage.getItem('direct')).toBeNull();
    expect(win.__cvRealLocalStorage!.length).toBe(0);
  });

  it('is idempotent for one prefix and rewraps the real storage for another', () => {
    const win = freshWindow();
    const real = win.localStorage;
    install(win, 'c');
    const first = win.localStorage;
    install(win, 'c');
    expect(win.localStorage).toBe(first);
    expect(win.__cvStoragePrefix).toBe('__cv__:c:');

    install(win, 'd');
    expect(win.localStorage).not.toBe(first);
    expect(win.__cvRealLocalStorage).toBe(real);
    expect(win.__cvStoragePrefix).toBe('__cv__:d:');
    win.localStorage.setItem('k', 'v');
    expect(real.getItem('__cv__:d:k')).toBe('v');
  });

  it('fails silently where localStorage cannot be redefined', () => {
    const win = freshWindow();
    const real = win.localStorage;
    Object.defineProperty(win, 'localStorage', { value: real, configurable: false, writable: false });
    expect(() => install(win, 'c')).not.toThrow();
    expect(win.localStorage).toBe(real);
    expect(win.__cvStoragePrefix).toBeUndefined();
  });
});

describe('key-value API', () => {
  it('stores structured clones and answers as documented', async () => {
    const win = freshWindow();
    install(win, 'kv1');
    const storage = kv(win);
    const value = { name: 'Ada', tags: ['x', 'y'], when: new Date(0) };

    await expect(storage.set('profile', value)).resolves.toBe(true);
    const back = await storage.get('profile');
    expect(back).toEqual(value);
    expect(back).not.toBe(value);
    await expect(storage.get('absent')).resolves.toBeUndefined();
    await expect(storage.remove('absent')).resolves.toBe(true);
  });

  it('lists keys and values in key order and pairs them in getAll', async () => {
    const win = freshWindow();
    install(win, 'kv2');
    const storage = kv(win);
    await storage.set('b', 2);
    await storage.set('a', { one: 1 });
    await storage.set('__proto__', 'plain member');
    await storage.set(3, 'number key');

    await expect(storage.keys()).resolves.toEqual([3, '__proto__', 'a', 'b']);
    await expect(storage.values()).resolves.toEqual(['number key', 'plain member', { one: 1 }, 2]);
    const all = await storage.getAll();
    expect(Object.keys(all)).toEqual(['3', '__proto__', 'a', 'b']);
    expect(all.__proto__).toBe('plain member');
    expect(Object.getPrototypeOf(all)).toBe((win as unknown as { Object: ObjectConstructor }).Object.prototype);

    await expect(storage.clear()).resolves.toBe(true);
    await expect(storage.keys()).resolves.toEqual([]);
  });

  it('creates the database quillodesk:<key> at version 1 with the store kv', async () => {
    const win = freshWindow();
    install(win, '');
    await kv(win).set('k', 'v');
    const dbs = await win.indexedDB.databases();
    expect(dbs).toEqual([{ name: 'quillodesk:shared', version: 1 }]);
    const db = await new Promise<IDBDatabase>((resolve, reject) => {
      const req = win.indexedDB.open('quillodesk:shared');
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
    expect(Array.from(db.objectStoreNames)).toEqual(['kv']);
    db.close();
  });

  it('keeps the data of one key apart from another', async () => {
    const win = freshWindow();
    install(win, 'one');
    const one = kv(win);
    install(win, 'two');
    const two = kv(win);
    await one.set('k', 1);
    await two.set('k', 2);
    await expect(one.get('k')).resolves.toBe(1);
    await expect(two.get('k')).resolves.toBe(2);
  });

  it('rejects an operation with the browser error', async () => {
    const win = freshWindow();
    install(win, 'bad');
    const storage = kv(win);
    await expect(storage.set({} as IDBValidKey, 1)).rejects.toMatchObject({ name: 'DataError' });
    await expect(storage.set('fn', () => 1)).rejects.toMatchObject({ name: 'DataCloneError' });
    await expect(storage.get('fn')).resolves.toBeUndefined();
  });

  it('rejects when the database cannot be opened at version 1', async () => {
    const win = freshWindow();
    await new Promise<void>((resolve, reject) => {
      const req = win.indexedDB.open('quillodesk:newer', 2);
      req.onsuccess = () => {
        req.result.close();
        resolve();
      };
      req.onerror = () => reject(req.error);
    });
    install(win, 'newer');
    await expect(kv(win).get('k')).rejects.toMatchObject({ name: 'VersionError' });
  });

  it('keeps other members of window.quilloDesk and replaces storage', () => {
    const win = freshWindow();
    const shared = { folder: 'x' };
    win.quilloDesk = { shared };
    install(win, 'a');
    const first = win.quilloDesk.storage;
    install(win, 'a');
    expect(win.quilloDesk.shared).toBe(shared);
    expect(win.quilloDesk.storage).toBeDefined();
    expect(win.quilloDesk.storage).not.toBe(first);
  });

  it('installs nothing and throws nothing without IndexedDB', () => {
    const win = freshWindow({ indexedDB: false });
    expect(() => install(win, 'a')).not.toThrow();
    expect(win.quilloDesk).toBeUndefined();
    expect(win.__cvStoragePrefix).toBe('__cv__:a:');
  });
});
