/**
 * Makes search index entries in a worker, so that indexing a large library (seconds of work)
 * leaves the page's main thread to the page; where no worker runs (or it fails), they are made
 * in the page, in slices short enough that a key pressed meanwhile waits for them unnoticed.
 */
import { inSlices } from '../utils/inSlices';
import { unpackEntries, type EntryReply, type EntryRequest } from './entryMessages';
import { makeEntry, type SearchEntry } from './searchEntry';

type Texts = EntryRequest['texts'];

/** A slice short enough that a key pressed meanwhile waits for it unnoticed. */
export const SLICE_MS = 4;

let worker: Worker | null | undefined;
let nextId = 0;
const waiting = new Map<number, { texts: Texts; resolve(entries: SearchEntry[]): void }>();

async function makeInPage(texts: Texts): Promise<SearchEntry[]> {
  const made: SearchEntry[] = [];
  await inSlices(texts, ([name, code]) => made.push(makeEntry(name, code)), SLICE_MS);
  return made;
}

/** The worker, started on first use; null where none can run, or after it failed. */
function entryWorker(): Worker | null {
  if (worker !== undefined) return worker;
  worker = null;
  if (typeof Worker === 'undefined') return null;
  try {
    const started = new Worker(new URL('./searchEntry.worker.ts', import.meta.url), { name: 'search-index' });
    started.onmessage = ({ data }: MessageEvent<EntryReply>) => {
      const request = waiting.get(data.id);
      waiting.delete(data.id);
      if (request) request.resolve(unpackEntries(data.entries, request.texts.map(([name]) => name)));
    };
    // Whatever it was still asked for is made in the page instead.
    started.onerror = started.onmessageerror = () => {
      started.terminate();
      worker = null;
      const left = [...waiting.values()];
      waiting.clear();
      for (const request of left) void makeInPage(request.texts).then(request.resolve);
    };
    worker = started;
  } catch {
    worker = null;
  }
  return worker;
}

/** The entries of `texts` (name and code each), in their order. */
export function makeEntries(texts: Texts): Promise<SearchEntry[]> {
  const maker = entryWorker();
  if (!maker) return makeInPage(texts);
  return new Promise((resolve) => {
    const id = nextId++;
    waiting.set(id, { texts, resolve });
    maker.postMessage({ id, texts } satisfies EntryRequest);
  });
}
