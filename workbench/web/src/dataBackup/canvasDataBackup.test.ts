import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it } from 'vitest';
import {
  APP_DATA_SCHEMA,
  canvasDataFileName,
  exportCanvasData,
  importCanvasData,
  NOT_A_BACKUP,
  openCanvasDatabase,
  readCanvasDatabase,
} from './canvasDataBackup';

let storage: { localStorage: Storage; indexedDB: IDBFactory };

async function putEntries(id: string, entries: Record<string, unknown>) {
  const db = await openCanvasDatabase(id, storage);
  const tx = db.transaction('kv', 'readwrite');
  for (const [k, v] of Object.entries(entries)) tx.objectStore('kv').put(v, k);
  await new Promise((r) => (tx.oncomplete = r));
  db.close();
}

beforeEach(() => {
  localStorage.clear();
  storage = { localStorage, indexedDB: new IDBFactory() };
});

describe('canvas data backup', () => {
  it('exports exactly the canvas keys, prefix removed, in the file order of keys', async () => {
    localStorage.setItem('__cv__:c1:name', 'Ann');
    localStorage.setItem('__cv__:c1:list', '[1,2]');
    for (const decoy of ['__cv__:c10:x', '__cv__:shared:y', '__cv__:guest:z', 'tovik_canvases_v2', '__cv__:c1']) localStorage.setItem(decoy, 'no');
    await putEntries('c1', { a: 1, b: { deep: [true] }, c: 'three' });
    await putEntries('c10', { decoy: 1 });

    const backup = await exportCanvasData('c1', storage);
    expect(Object.keys(backup)).toEqual(['schema', 'canvasId', 'localStorage', 'storage']);
    expect(backup).toEqual({
      schema: APP_DATA_SCHEMA,
      canvasId: 'c1',
      localStorage: { name: 'Ann', list: '[1,2]' },
      storage: { a: 1, b: { deep: [true] }, c: 'three' },
    });

    await importCanvasData('c2', JSON.parse(JSON.stringify(backup)), storage);
    expect(localStorage.getItem('__cv__:c2:name')).toBe('Ann');
    expect(localStorage.getItem('__cv__:c2:list')).toBe('[1,2]');
    expect(await readCanvasDatabase('c2', storage)).toEqual(backup.storage);
  });

  it('exports empty parts for a canvas that stored nothing', async () => {
    expect(await exportCanvasData('new', storage)).toEqual({ schema: APP_DATA_SCHEMA, canvasId: 'new', localStorage: {}, storage: {} });
  });

  it('keeps what the backup lacks and takes the backup value for shared keys', async () => {
    localStorage.setItem('__cv__:c1:keep', 'old');
    localStorage.setItem('__cv__:c1:both', 'old');
    await importCanvasData('c1', { schema: APP_DATA_SCHEMA, canvasId: 'other', localStorage: { both: 'new' } }, storage);
    expect([localStorage.getItem('__cv__:c1:keep'), localStorage.getItem('__cv__:c1:both')]).toEqual(['old', 'new']);
  });

  it.each([
    ['another schema', { schema: 'x@1', localStorage: { a: '1' } }],
    ['no object', 'text'],
    ['a list', [APP_DATA_SCHEMA]],
    ['localStorage as text', { schema: APP_DATA_SCHEMA, localStorage: 'abc' }],
    ['localStorage as a list', { schema: APP_DATA_SCHEMA, localStorage: ['a'] }],
    ['storage as a list', { schema: APP_DATA_SCHEMA, localStorage: { a: '1' }, storage: [1] }],
    ['a non-text local value', { schema: APP_DATA_SCHEMA, localStorage: { a: '1', b: 2 }, storage: { k: 1 } }],
  ])('refuses %s and writes nothing', async (_why, backup) => {
    await expect(importCanvasData('c1', backup, storage)).rejects.toThrow(NOT_A_BACKUP);
    expect(localStorage.length).toBe(0);
    expect(await readCanvasDatabase('c1', storage)).toEqual({});
  });

  it('writes no local key when the database refuses a value', async () => {
    const backup = { schema: APP_DATA_SCHEMA, localStorage: { a: '1' }, storage: { fn: () => 1 } };
    await expect(importCanvasData('c1', backup, storage)).rejects.toBeTruthy();
    expect(localStorage.getItem('__cv__:c1:a')).toBeNull();
  });

  it('keeps no database entry and no local key when local storage refuses a key', async () => {
    localStorage.setItem('__cv__:c1:a', 'before');
    await putEntries('c1', { k0: 'before' });
    // A value far over the page's local-storage quota.
    const big = 'x'.repeat(50 * 1024 * 1024);
    const entries = Object.fromEntries(Array.from({ length: 3000 }, (_, i) => [`k${i}`, i]));
    const backup = { schema: APP_DATA_SCHEMA, localStorage: { a: 'after', z: big }, storage: entries };
    await expect(importCanvasData('c1', backup, storage)).rejects.toBeTruthy();
    expect(localStorage.getItem('__cv__:c1:a')).toBe('before');
    expect(localStorage.getItem('__cv__:c1:z')).toBeNull();
    expect(await readCanvasDatabase('c1', storage)).toEqual({ k0: 'before' });
  });

  it('checks 100,000 entries whole before writing any', { timeout: 30_000 }, async () => {
    const local = Object.fromEntries(Array.from({ length: 100_000 }, (_, i) => [`k${i}`, String(i)]));
    const entries = Object.fromEntries(Array.from({ length: 100_000 }, (_, i) => [`k${i}`, i]));
    const backup = { schema: APP_DATA_SCHEMA, localStorage: { ...local, last: 1 }, storage: entries };
    await expect(importCanvasData('c1', backup, storage)).rejects.toThrow(NOT_A_BACKUP);
    expect(localStorage.length).toBe(0);
    expect(await readCanvasDatabase('c1', storage)).toEqual({});
  });

  it('restores many entries a slice at a time while the page keeps running', { timeout: 30_000 }, async () => {
    // The test database slows down quadratically with entries per transaction; a few thousand
    // already take several slices.
    const entries = Object.fromEntries(Array.from({ length: 2500 }, (_, i) => [`k${String(i).padStart(6, '0')}`, { i }]));
    let turns = 0;
    const tick = setInterval(() => turns++, 0);
    try {
      await importCanvasData('big', { schema: APP_DATA_SCHEMA, localStorage: { a: '1' }, storage: entries }, storage);
    } finally {
      clearInterval(tick);
    }
    expect(turns).toBeGreaterThan(0);
    const back = await readCanvasDatabase('big', storage);
    expect(Object.keys(back)).toHaveLength(2500);
    expect(back.k002499).toEqual({ i: 2499 });
    expect(localStorage.getItem('__cv__:big:a')).toBe('1');
  });

  it('keeps a deeply nested value whole', async () => {
    let deep: unknown = 'leaf';
    for (let i = 0; i < 1000; i++) deep = { d: deep };
    await importCanvasData('c1', JSON.parse(JSON.stringify({ schema: APP_DATA_SCHEMA, storage: { deep } })), storage);
    expect((await readCanvasDatabase('c1', storage)).deep).toEqual(deep);
  });

  it.each([
    ['Contacts.jsx', 'Contacts-data.json'],
    ['a.b.tsx', 'a.b-data.json'],
    ['README', 'README-data.json'],
    ['', 'app-data.json'],
    [undefined, 'app-data.json'],
  ])('file name of %j is %s', (name, file) => expect(canvasDataFileName(name)).toBe(file));
});
