import { afterEach, describe, expect, it, vi } from 'vitest';
import type { EntryReply, EntryRequest } from './entryMessages';
import { makeEntry, type SearchEntry } from './searchEntry';

const texts: [string, string][] = [
  ['Budget.jsx', 'export default function Budget() { return <h1>Budget €</h1>; }'],
  ['KELVIN.html', '<p>5 \u212a, İstanbul</p>'],
  ['Empty.jsx', ''],
];

/** An entry's fields, its arrays as plain lists: a cloned array may come from another realm. */
const plain = (entries: SearchEntry[]) => entries.map((entry) => ({ ...entry, ascii: [...entry.ascii], signature: [...entry.signature] }));
const madeHere = (list: [string, string][]) => plain(list.map(([name, code]) => makeEntry(name, code)));

interface FakeWorker {
  onmessage: ((event: { data: EntryReply }) => void) | null;
  onerror: (() => void) | null;
  requests: number;
}

/**
 * Loads a fresh entry maker whose worker runs the real worker script in this thread, answering
 * asynchronously as a worker does, or failing at its first request when `fails`.
 */
async function loadMaker(fails = false) {
  vi.resetModules();
  const made: FakeWorker[] = [];
  const scope: { onmessage: ((event: { data: EntryRequest }) => void) | null; postMessage(message: EntryReply): void } = {
    onmessage: null,
    postMessage: (message) => made[0]?.onmessage?.({ data: structuredClone(message) }),
  };
  // The worker script takes its scope at its load.
  vi.stubGlobal('self', scope);
  await import('./searchEntry.worker');
  vi.unstubAllGlobals();
  vi.stubGlobal(
    'Worker',
    class implements FakeWorker {
      onmessage: FakeWorker['onmessage'] = null;
      onerror: FakeWorker['onerror'] = null;
      onmessageerror: FakeWorker['onerror'] = null;
      requests = 0;
      constructor() {
        made.push(this);
      }
      postMessage(request: EntryRequest) {
        this.requests++;
        setTimeout(() => (fails ? this.onerror?.() : scope.onmessage?.({ data: structuredClone(request) })));
      }
      terminate() {}
    },
  );
  const maker = await import('./entryMaker');
  return { makeEntries: maker.makeEntries, workers: made };
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('the entry maker', () => {
  it('makes in its worker the entries the page would make, in the order asked', async () => {
    const { makeEntries, workers } = await loadMaker();
    const [first, second] = await Promise.all([makeEntries(texts), makeEntries(texts.slice(0, 1))]);
    expect(workers.map((worker) => worker.requests)).toEqual([2]);
    expect(plain(first)).toEqual(madeHere(texts));
    expect(plain(second)).toEqual(madeHere(texts.slice(0, 1)));
  });

  it('makes the entries in the page when its worker fails, those asked for before and after', async () => {
    const { makeEntries, workers } = await loadMaker(true);
    const before = await makeEntries(texts);
    const after = await makeEntries(texts.slice(1));
    expect(workers.map((worker) => worker.requests)).toEqual([1]);
    expect(plain(before)).toEqual(madeHere(texts));
    expect(plain(after)).toEqual(madeHere(texts.slice(1)));
  });
});
