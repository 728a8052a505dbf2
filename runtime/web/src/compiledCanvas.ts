// The app's canvas as compiled at an earlier start (the shared compiled cache): a start after the
// first then loads no compiler (3 MB of script) and compiles nothing. The canvas's own storage
// (local storage, which canvas code often lists whole) holds none of it.
import { compiledFrom, keepCompiledEntry, readCompiledEntry } from '@quillo/common/pipeline/compiledCache';

const CACHE_NAME = 'quillo-compiled-canvas';
// The one entry's address (the app shows one canvas); the Cache API keys entries by http(s) address.
const ENTRY_URL = 'https://compiled-canvas.invalid/';

let reading: Promise<unknown> | null = null;

/** The page's stored entry, read once: the page's start asks for it beside its manifest. */
export function pageCompiledEntry(): Promise<unknown> {
  reading ??= readCompiledEntry(CACHE_NAME, ENTRY_URL);
  return reading;
}

/** The canvas's compiled code from the page's stored entry; undefined: it must be compiled. */
export async function compiledBefore(source: string): Promise<string | undefined> {
  return compiledFrom(await pageCompiledEntry(), source);
}

/** Keeps the canvas's compiled code for the next start, in place of any earlier one. */
export function keepCompiled(source: string, compiled: string): Promise<void> {
  return keepCompiledEntry(CACHE_NAME, ENTRY_URL, { source, compiled });
}
