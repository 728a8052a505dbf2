/**
 * The library's search index: per canvas record, its lower-cased name and code and a
 * 4096-bit signature of the characters and character pairs they hold. A query is first tested
 * against the signatures, so most canvases that cannot match are passed over without reading
 * their code; only the rest are searched for the query itself. The result is exact.
 *
 * Records are never changed in place (a change makes a new record), so entries are kept per
 * record object: a changed record gets a new entry, a dropped one is collected with it. The
 * whole library is indexed once after the list is painted, in slices that leave the page
 * responsive; a record searched before its turn is indexed on the spot.
 */
import { whenLibraryPainted } from '../startup/startOrder';

export interface Searchable {
  name: string;
  code: string;
}

interface Entry {
  name: string;
  code: string;
  signature: Uint32Array;
}

const SIGNATURE_WORDS = 128;
const SIGNATURE_MASK = SIGNATURE_WORDS * 32 - 1;

const entries = new WeakMap<object, Entry>();

// One bit per character and one per pair of neighbours, both hashed into the same space.
const charBit = (c: number) => (Math.imul(c, 0x9e3779b1) >>> 20) & SIGNATURE_MASK;
const pairBit = (a: number, b: number) => (Math.imul(Math.imul(a, 31) + b, 0x85ebca77) >>> 20) & SIGNATURE_MASK;

function addText(signature: Uint32Array, text: string): void {
  let previous = -1;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    const one = charBit(c);
    signature[one >>> 5] |= 1 << (one & 31);
    if (previous >= 0) {
      const two = pairBit(previous, c);
      signature[two >>> 5] |= 1 << (two & 31);
    }
    previous = c;
  }
}

/** The bits a text containing `query` must have (character pairs inside the query). */
export function querySignature(query: string): number[] {
  const bits = new Set<number>();
  for (let i = 0; i < query.length; i++) {
    const c = query.charCodeAt(i);
    bits.add(charBit(c));
    if (i > 0) bits.add(pairBit(query.charCodeAt(i - 1), c));
  }
  return [...bits];
}

function entryOf(record: Searchable): Entry {
  let entry = entries.get(record);
  if (!entry) {
    const name = typeof record.name === 'string' ? record.name.toLowerCase() : '';
    const code = typeof record.code === 'string' ? record.code.toLowerCase() : '';
    const signature = new Uint32Array(SIGNATURE_WORDS);
    addText(signature, name);
    // Name and code are searched apart, so a pair across the join must not count.
    addText(signature, code);
    entry = { name, code, signature };
    entries.set(record, entry);
  }
  return entry;
}

/** True when the record's name or code contains `query` (lower-cased, with its signature bits). */
export function textMatches(record: Searchable, query: string, bits: readonly number[]): boolean {
  const entry = entryOf(record);
  const signature = entry.signature;
  for (const bit of bits) if ((signature[bit >>> 5] & (1 << (bit & 31))) === 0) return false;
  return entry.name.includes(query) || entry.code.includes(query);
}

/** True when the record has its entry already. */
export function isIndexed(record: Searchable): boolean {
  return entries.has(record);
}

const SLICE_MS = 8;
let queued: readonly Searchable[] | null = null;
let running = false;

/**
 * Indexes the records that have no entry yet, after the list is painted and in slices of a few
 * milliseconds; a newer list given meanwhile replaces the one being worked through.
 */
export function indexInBackground(records: readonly Searchable[]): Promise<void> {
  queued = records;
  if (running) return Promise.resolve();
  running = true;
  return whenLibraryPainted().then(
    () =>
      new Promise<void>((resolve) => {
        let list = queued!;
        let next = 0;
        const slice = () => {
          if (queued !== list) {
            list = queued!;
            next = 0;
          }
          const end = performance.now() + SLICE_MS;
          while (next < list.length && performance.now() < end) entryOf(list[next++]);
          if (next < list.length || queued !== list) {
            setTimeout(slice, 0);
            return;
          }
          running = false;
          queued = null;
          resolve();
        };
        slice();
      }),
  );
}
