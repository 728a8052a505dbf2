// The app's canvas as compiled at an earlier start, kept in the page's Cache API storage: a
// start after the first then loads no compiler (3 MB of script) and compiles nothing. An entry
// counts only for the very source text and compiler it was made from. The canvas's own storage
// (local storage, which canvas code often lists whole) holds none of it.
import { BABEL_VERSION, TRANSPILE_OPTIONS } from '@quillo/common/pipeline/index';

const CACHE_NAME = 'quillo-compiled-canvas';
// The one entry's key (the app shows one canvas); the Cache API keys entries by http(s) address.
const ENTRY_URL = 'https://compiled-canvas.invalid/';
const COMPILER = `babel ${BABEL_VERSION} ${JSON.stringify(TRANSPILE_OPTIONS)}`;

interface Entry {
  compiler: string;
  source: string;
  compiled: string;
}

/** The Cache API's storage as far as it is used here; absent where the page has none. */
type Caches = Pick<CacheStorage, 'open'> | undefined;

const pageCaches = (): Caches => (typeof caches === 'undefined' ? undefined : caches);

/** The stored entry's compiled code when it was made from `source` by this compiler. */
export function compiledFrom(entry: unknown, source: string): string | undefined {
  if (typeof entry !== 'object' || entry === null) return undefined;
  const { compiler, source: from, compiled } = entry as Partial<Entry>;
  return compiler === COMPILER && from === source && typeof compiled === 'string' ? compiled : undefined;
}

/** The stored entry, or undefined when there is none or it cannot be read. */
export async function readCompiledEntry(storage: Caches = pageCaches()): Promise<unknown> {
  try {
    const response = await (await storage?.open(CACHE_NAME))?.match(ENTRY_URL);
    return response ? await response.json() : undefined;
  } catch {
    return undefined;
  }
}

/** Keeps `compiled` as the code of `source`, in place of any earlier entry; failures are ignored. */
export async function keepCompiled(source: string, compiled: string, storage: Caches = pageCaches()): Promise<void> {
  const entry: Entry = { compiler: COMPILER, source, compiled };
  try {
    const cache = await storage?.open(CACHE_NAME);
    await cache?.put(ENTRY_URL, new Response(JSON.stringify(entry), { headers: { 'Content-Type': 'application/json' } }));
  } catch {
    // A full or missing storage costs the next start a compile, nothing else.
  }
}

let reading: Promise<unknown> | null = null;

/** The page's stored entry, read once: the page's start asks for it beside its manifest. */
export function pageCompiledEntry(): Promise<unknown> {
  reading ??= readCompiledEntry();
  return reading;
}

/** The canvas's compiled code from the page's stored entry; undefined: it must be compiled. */
export async function compiledBefore(source: string): Promise<string | undefined> {
  return compiledFrom(await pageCompiledEntry(), source);
}
