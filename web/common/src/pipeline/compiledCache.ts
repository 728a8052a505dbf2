// Compiled canvas code kept across starts in a page's Cache API storage, one entry per address.
// An entry counts only for the very source text and compiler it was made from, so a stale or
// foreign entry is never run in place of a compile.
import { BABEL_VERSION } from './pipeline';
import { TRANSPILE_OPTIONS } from './transpile';

const COMPILER_ID = `babel ${BABEL_VERSION} ${JSON.stringify(TRANSPILE_OPTIONS)}`;

interface CompiledEntry {
  compiler: string;
  source: string;
  compiled: string;
}

/** The Cache API's storage as far as it is used here; undefined where the page has none. */
export type CacheStorageLike = Pick<CacheStorage, 'open'> | undefined;

export const pageCaches = (): CacheStorageLike => (typeof caches === 'undefined' ? undefined : caches);

/** The entry's compiled code when it was made from `source` by this compiler. */
export function compiledFrom(entry: unknown, source: string): string | undefined {
  if (typeof entry !== 'object' || entry === null) return undefined;
  const { compiler, source: from, compiled } = entry as Partial<CompiledEntry>;
  return compiler === COMPILER_ID && from === source && typeof compiled === 'string' ? compiled : undefined;
}

/** The entry at `url` of the cache `name`; undefined when there is none or it cannot be read. */
export async function readCompiledEntry(name: string, url: string, storage: CacheStorageLike = pageCaches()): Promise<unknown> {
  try {
    const response = await (await storage?.open(name))?.match(url);
    return response ? await response.json() : undefined;
  } catch {
    return undefined;
  }
}

/**
 * Keeps `compiled` as the code of `source` at `url`, in place of what was there; beyond
 * `maxEntries` the entries written longest ago go. Failures are ignored: a full or missing
 * storage costs a later start a compile, nothing else.
 */
export async function keepCompiledEntry(
  name: string,
  url: string,
  entry: { source: string; compiled: string },
  { maxEntries = Infinity, storage = pageCaches() }: { maxEntries?: number; storage?: CacheStorageLike } = {},
): Promise<void> {
  const body: CompiledEntry = { compiler: COMPILER_ID, source: entry.source, compiled: entry.compiled };
  try {
    const cache = await storage?.open(name);
    if (!cache) return;
    await cache.put(url, new Response(JSON.stringify(body), { headers: { 'Content-Type': 'application/json' } }));
    if (maxEntries === Infinity) return;
    // A cache lists its entries in the order they were written.
    const keys = await cache.keys();
    await Promise.all(keys.slice(0, Math.max(0, keys.length - maxEntries)).map((key) => cache.delete(key)));
  } catch {
    // As above.
  }
}
