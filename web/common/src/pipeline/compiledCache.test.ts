import { describe, expect, it } from 'vitest';
import { compiledFrom, keepCompiledEntry, readCompiledEntry } from './compiledCache';

/** The Cache API's storage in memory: named caches of address → response text, in write order. */
function memoryCaches() {
  const stores = new Map<string, Map<string, string>>();
  const open = async (name: string) => {
    const store = stores.get(name) ?? new Map<string, string>();
    stores.set(name, store);
    return {
      match: async (url: string) => (store.has(url) ? new Response(store.get(url)) : undefined),
      put: async (url: string, response: Response) => {
        const text = await response.text();
        store.delete(url);
        store.set(url, text);
      },
      keys: async () => [...store.keys()].map((url) => new Request(url)),
      delete: async (request: Request) => store.delete(request.url),
    } as unknown as Cache;
  };
  return { open, stores };
}

const SOURCE = 'export default () => <p>a</p>;';
const URL_A = 'https://compiled.invalid/a';
const url = (n: number) => `https://compiled.invalid/${n}`;

describe('compiled canvas code kept across starts', () => {
  it('gives back what was kept for the same source only, the latest in place of the one before', async () => {
    const storage = memoryCaches();
    expect(await readCompiledEntry('c', URL_A, storage)).toBeUndefined();
    await keepCompiledEntry('c', URL_A, { source: SOURCE, compiled: 'old code' }, { storage });
    await keepCompiledEntry('c', URL_A, { source: SOURCE, compiled: 'compiled code' }, { storage });
    const entry = await readCompiledEntry('c', URL_A, storage);
    expect(compiledFrom(entry, SOURCE)).toBe('compiled code');
    expect(compiledFrom(entry, `${SOURCE} `)).toBeUndefined();
    expect(storage.stores.get('c')?.size).toBe(1);
  });

  it('keeps at most maxEntries, the ones written last', async () => {
    const storage = memoryCaches();
    for (const n of [1, 2, 3, 1, 4]) await keepCompiledEntry('c', url(n), { source: `s${n}`, compiled: `c${n}` }, { maxEntries: 3, storage });
    expect([...storage.stores.get('c')!.keys()]).toEqual([url(3), url(1), url(4)]);
  });

  it.each([
    ['another compiler', { compiler: 'babel 6', source: SOURCE, compiled: 'x' }],
    ['no compiled code', { source: SOURCE }],
    ['not an object', 'compiled'],
    ['null', null],
  ])('an entry with %s counts for nothing', (_, entry) => {
    expect(compiledFrom(entry, SOURCE)).toBeUndefined();
  });

  it('a page without the storage, or one that fails, compiles as before and fails nothing', async () => {
    const failing = { open: () => Promise.reject(new Error('storage gone')) };
    for (const storage of [undefined, failing]) {
      expect(await readCompiledEntry('c', URL_A, storage)).toBeUndefined();
      await expect(keepCompiledEntry('c', URL_A, { source: SOURCE, compiled: 'x' }, { storage, maxEntries: 1 })).resolves.toBeUndefined();
    }
    const unreadable = memoryCaches();
    await (await unreadable.open('c')).put(URL_A, new Response('{not json'));
    expect(await readCompiledEntry('c', URL_A, unreadable)).toBeUndefined();
  });
});
