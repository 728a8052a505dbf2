/**
 * The library's search index: per canvas record, its lower-cased name and a signature of its
 * text, a bit array holding one hashed bit for every character, pair and triple of neighbours
 * (letters lower-cased, every non-ASCII code unit counted as one and the same unit). A text that
 * contains the query has every bit of the query's own grams, so most records that cannot match
 * are passed over without reading their code; the rest are searched for the query itself. The
 * result is exact: a record without an entry yet is simply searched.
 *
 * No lower-cased copy of the code is kept: an ASCII query is found with a case-insensitive
 * pattern on the code as it is, which finds exactly what the lower-cased code would hold,
 * except for the two characters that lower-case into ASCII letters ("İ" and the Kelvin sign);
 * a code holding one of those, and a query with other characters, are lower-cased when searched.
 *
 * Records are never changed in place (a change makes a new record), so entries are kept per
 * record object: a changed record gets a new entry, a dropped one is collected with it. A new
 * copy of a record with the same id, name and code (the merge with the project folder makes one
 * of every record) takes the entry of the record it copies, when it is first searched or
 * indexed. The whole library is indexed once after the list is painted, in slices that leave
 * the page responsive; the project folder's records are indexed as they are read, so that the
 * library merged from them is searched through its entries from its first render on.
 */
import { whenLibraryPainted } from '../startup/startOrder';
import { inSlices, yieldToPage } from '../utils/inSlices';

export interface Searchable {
  /** A copy of a record keeps its id: an unchanged copy takes over the record's entry. */
  id?: string;
  name: string;
  code: string;
}

interface Entry {
  name: string;
  /** Exactly which ASCII characters the lower-cased name and code hold: 128 bits. */
  ascii: Int32Array;
  /** The signature's index bits are the top `32 - shift` bits of a gram's hash. */
  shift: number;
  signature: Int32Array;
  /** The text holds a character that lower-cases into an ASCII letter. */
  foldsIntoAscii: boolean;
}

/** A query prepared for testing many records. */
export interface CompiledQuery {
  /** Trimmed and lower-cased. */
  text: string;
  /** Hashes of the query's grams, the rarest kind (triples) first. */
  hashes: Int32Array;
  /** Case-insensitive pattern of an ASCII query; null for any other. */
  pattern: RegExp | null;
  /** The query is one ASCII character: the entries answer it exactly. */
  asciiCharacter: number;
  /** The query has a letter that "İ" or the Kelvin sign lower-cases into. */
  meetsFolding: boolean;
}

const entries = new WeakMap<object, Entry>();

const NON_ASCII = 0x80;
const DOTTED_CAPITAL_I = 0x130; // lower-cases to "i" and a combining dot
const KELVIN_SIGN = 0x212a; // lower-cases to "k"
const HASH = 0x9e3779b1;
const PAIR = 1 << 24;
const TRIPLE = 2 << 24;
const MIN_BITS_LOG = 8;
const MAX_BITS_LOG = 16;

/** Code units folded per window: the grams of a text are written a window at a time. */
const WINDOW = 4096;
// "İ" folds into two units, every other code unit into one; each unit ends up to three grams.
const windowGrams = new Int32Array(3 * 2 * WINDOW);
/** The two units before the window (-1 at the start of a text), and whether the text folds into ASCII. */
const cursor = { a: -1, b: -1, folds: false };

/** Writes the grams ending with unit `u` after the units `a` and `b`; returns the new count. */
function writeGrams(count: number, a: number, b: number, u: number): number {
  windowGrams[count++] = u;
  if (b >= 0) windowGrams[count++] = PAIR | (b << 8) | u;
  if (a >= 0) windowGrams[count++] = TRIPLE | (a << 16) | (b << 8) | u;
  return count;
}

/** Writes the keys of the grams of `text` from `from` to the window's end into `windowGrams`; returns their number. */
function foldWindow(text: string, from: number): number {
  const end = Math.min(text.length, from + WINDOW);
  let { a, b } = cursor;
  let count = 0;
  for (let i = from; i < end; i++) {
    const c = text.charCodeAt(i);
    let u: number;
    if (c < NON_ASCII) u = c >= 65 && c <= 90 ? c + 32 : c;
    else if (c === DOTTED_CAPITAL_I) {
      cursor.folds = true;
      count = writeGrams(count, a, b, 105);
      a = b;
      b = 105;
      u = NON_ASCII;
    } else if (c === KELVIN_SIGN) {
      cursor.folds = true;
      u = 107;
    } else u = NON_ASCII;
    count = writeGrams(count, a, b, u);
    a = b;
    b = u;
  }
  cursor.a = a;
  cursor.b = b;
  return count;
}

/**
 * Calls `take` for each window of the grams of the lower-cased `text` (letters folded as the
 * signatures fold them), with the number of keys written into `windowGrams`; returns true when
 * the text holds "İ" or the Kelvin sign. Tight loops without a call per character: a record's
 * entry costs a fraction of what it did with a callback per gram.
 */
function foldedGrams(text: string, take: (count: number) => void): boolean {
  cursor.a = -1;
  cursor.b = -1;
  cursor.folds = false;
  for (let from = 0; from < text.length; from += WINDOW) take(foldWindow(text, from));
  return cursor.folds;
}

const hashOf = (key: number) => Math.imul(key, HASH);

/**
 * The last record given an entry per id (of the list indexed last, or read ahead), whose entry
 * an unchanged copy takes over.
 */
const originals = new Map<string, Searchable>();

/** The record's entry, or that of its unchanged original; none when it has to be indexed. */
function entryFor(record: Searchable): Entry | undefined {
  const entry = entries.get(record);
  if (entry || typeof record.id !== 'string') return entry;
  const original = originals.get(record.id);
  // Equal texts make equal entries; comparing them costs a fraction of reading the code (a
  // copy shares its original's strings, which compare at once).
  if (!original || original.name !== record.name || original.code !== record.code) return undefined;
  const carried = entries.get(original);
  if (carried) entries.set(record, carried);
  return carried;
}

function entryOf(record: Searchable): Entry {
  let entry = entryFor(record);
  if (!entry) {
    const name = typeof record.name === 'string' ? record.name : '';
    const code = typeof record.code === 'string' ? record.code : '';
    // About one bit per character keeps an eighth of the bits set for code.
    let log = MIN_BITS_LOG;
    while (log < MAX_BITS_LOG && 1 << log < name.length + code.length) log++;
    const shift = 32 - log;
    const signature = new Int32Array(1 << (log - 5));
    const ascii = new Int32Array(4);
    const take = (count: number) => {
      for (let i = 0; i < count; i++) {
        const key = windowGrams[i];
        if (key < NON_ASCII) ascii[key >>> 5] |= 1 << (key & 31);
        const bit = hashOf(key) >>> shift;
        signature[bit >>> 5] |= 1 << (bit & 31);
      }
    };
    // Name and code are searched apart, so grams across the join are not wanted.
    const nameFolds = foldedGrams(name, take);
    const codeFolds = foldedGrams(code, take);
    entry = { name: name.toLowerCase(), ascii, shift, signature, foldsIntoAscii: nameFolds || codeFolds };
    entries.set(record, entry);
    if (typeof record.id === 'string') originals.set(record.id, record);
  }
  return entry;
}

const ASCII_ONLY = /^[\x00-\x7f]*$/;
const REGEXP_SPECIAL = /[\\^$.*+?()[\]{}|/]/g;
const FOLDING_CHARACTERS = /[\u0130\u212a]/;

/** Prepares a trimmed, lower-cased query for `textMatches`. */
export function compileQuery(text: string): CompiledQuery {
  const keys = new Set<number>();
  foldedGrams(text, (count) => {
    for (let i = 0; i < count; i++) keys.add(windowGrams[i]);
  });
  // Triples rule out most records, single characters the fewest: test them first.
  const ordered = [...keys].sort((x, y) => y - x);
  const ascii = ASCII_ONLY.test(text);
  return {
    text,
    hashes: Int32Array.from(ordered, hashOf),
    pattern: ascii ? new RegExp(text.replace(REGEXP_SPECIAL, '\\$&'), 'i') : null,
    asciiCharacter: ascii && text.length === 1 ? text.charCodeAt(0) : -1,
    meetsFolding: /[ik]/.test(text),
  };
}

function codeContains(code: string, query: CompiledQuery, folds: () => boolean): boolean {
  if (query.pattern) {
    if (query.pattern.test(code)) return true;
    if (!query.meetsFolding || !folds()) return false;
  }
  return code.toLowerCase().includes(query.text);
}

/** True when the record's name or code, lower-cased, contains the query. */
export function textMatches(record: Searchable, query: CompiledQuery): boolean {
  const entry = entryFor(record);
  if (!entry) {
    const name = typeof record.name === 'string' ? record.name.toLowerCase() : '';
    if (name.includes(query.text)) return true;
    const code = codeOf(record);
    return codeContains(code, query, () => FOLDING_CHARACTERS.test(code));
  }
  const c = query.asciiCharacter;
  // Folded units are the lower-cased text's own ASCII characters, so this answer is exact.
  if (c >= 0) return (entry.ascii[c >>> 5] & (1 << (c & 31))) !== 0;
  const { signature, shift } = entry;
  const hashes = query.hashes;
  for (let i = 0; i < hashes.length; i++) {
    const bit = hashes[i] >>> shift;
    if ((signature[bit >>> 5] & (1 << (bit & 31))) === 0) return false;
  }
  return entry.name.includes(query.text) || codeContains(codeOf(record), query, () => entry.foldsIntoAscii);
}

const codeOf = (record: Searchable) => (typeof record.code === 'string' ? record.code : '');

/** True when the record has its entry already. */
export function isIndexed(record: Searchable): boolean {
  return entryFor(record) !== undefined;
}

/** Indexes one record now (a record searched before its turn needs none: it is just read). */
export function indexRecord(record: Searchable): void {
  entryOf(record);
}

/**
 * Runs the matcher over the library once per page, for a character, a pair and a query that no
 * code holds, so that the first keystroke after a start does not run it cold.
 */
let warmed = false;
/** A shorter library is searched quickly even by cold code. */
const WARM_UP_FROM = 1000;
function warmUp(records: readonly Searchable[]): void {
  if (warmed || records.length < WARM_UP_FROM) return;
  warmed = true;
  const queries = [compileQuery('e'), compileQuery('ex'), compileQuery('\u0001\u0002\u0003')];
  // In slices as well: run cold over a large library, the whole warm-up is one long task.
  void inSlices(
    records,
    (record) => {
      for (const query of queries) textMatches(record, query);
    },
    SLICE_MS,
  );
}

/** A slice short enough that a key pressed meanwhile waits for it unnoticed. */
const SLICE_MS = 4;
let queued: readonly Searchable[] | null = null;
let running = false;
/** Records read ahead of the list that holds them, indexed in their own slices. */
let ahead: { queue: Searchable[]; done: Promise<void> } | null = null;

/**
 * Indexes records that a list given later will hold copies of (the project folder's, as they
 * are read), in slices of a few milliseconds, so that the list finds its entries made.
 * Resolves once every record given so far has its entry.
 */
export function indexAhead(records: readonly Searchable[]): Promise<void> {
  if (ahead) {
    ahead.queue.push(...records);
    return ahead.done;
  }
  const queue = [...records];
  let next = 0;
  const done = new Promise<void>((resolve) => {
    const slice = () => {
      const end = performance.now() + SLICE_MS;
      while (next < queue.length && performance.now() < end) entryOf(queue[next++]);
      if (next < queue.length) return yieldToPage(slice);
      ahead = null;
      resolve();
    };
    yieldToPage(slice);
  });
  ahead = { queue, done };
  return done;
}

/** Forgets the originals of canvases that `list` no longer holds. */
function keepOriginalsOf(list: readonly Searchable[]): void {
  const ids = new Set(list.map((record) => record.id));
  for (const id of originals.keys()) if (!ids.has(id)) originals.delete(id);
}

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
        let list: readonly Searchable[] = [];
        let next = 0;
        const slice = () => {
          if (queued !== list) {
            list = queued!;
            next = 0;
          }
          const end = performance.now() + SLICE_MS;
          while (next < list.length && performance.now() < end) entryOf(list[next++]);
          if (next < list.length || queued !== list) {
            yieldToPage(slice);
            return;
          }
          // Records read ahead are kept for the list to come.
          if (!ahead) keepOriginalsOf(list);
          running = false;
          queued = null;
          warmUp(list);
          resolve();
        };
        slice();
      }),
  );
}
