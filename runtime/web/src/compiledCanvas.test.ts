import { describe, expect, it } from 'vitest';
import { compiledFrom, keepCompiled, readCompiledEntry } from './compiledCanvas';

/** The Cache API's storage in memory: named caches of address → response text. */
function memoryCaches() {
  const stores = new Map<string, Map<string, string>>();
  const open = async (name: string) => {
    const store = stores.get(name) ?? new Map<string, string>();
    stores.set(name, store);
    return {
      match: async (url: string) => (store.has(url) ? new Response(store.get(url)) : undefined),
      put: async (url: string, response: Response) => void store.set(url, await response.text()),
    } as unknown as Cache;
  };
  return { open, stores };
}

const SOURCE = 'export default () => <p>a</p>;';

describe('compiled canvas kept across starts', () => {
  it('gives back what was kept for the same source only, the latest in place of the one before', async () => {
    const caches = memoryCaches();
    expect(await readCompiledEntry(caches)).toBeUndefined();
    await keepCompiled(SOURCE, 'old code', caches);
    await keepCompiled(SOURCE, 'compiled code', caches);
    const entry = await readCompiledEntry(caches);
    expect(compiledFrom(entry, SOURCE)).toBe('compiled code');
    expect(compiledFrom(entry, `${SOURCE} `)).toBeUndefined();
    expect([...caches.stores.values()].map((store) => store.size)).toEqual([1]);
  });

  it.each([
    ['another compiler', { compiler: 'babel 6', source: SOURCE, compiled: 'x' }],
    ['no compiled code', { compiler: undefined, source: SOURCE }],
    ['not an object', 'compiled'],
    ['null', null],
  ])('an entry with %s counts for nothing', (_, entry) => {
    expect(compiledFrom(entry, SOURCE)).toBeUndefined();
  });

  it('a page without the storage, or one that fails, compiles as before and fails nothing', async () => {
    const failing = { open: () => Promise.reject(new Error('storage gone')) };
    expect(await readCompiledEntry(undefined)).toBeUndefined();
    expect(await readCompiledEntry(failing)).toBeUndefined();
    await expect(keepCompiled(SOURCE, 'x', undefined)).resolves.toBeUndefined();
    await expect(keepCompiled(SOURCE, 'x', failing)).resolves.toBeUndefined();
    const unreadable = memoryCaches();
    await (await unreadable.open('quillo-compiled-canvas')).put('https://compiled-canvas.invalid/', new Response('{not json'));
    expect(await readCompiledEntry(unreadable)).toBeUndefined();
  });
});
