/**
 * The library's search index: an entry per canvas record (`searchEntry`), whose signature rules
 * out most records that cannot match without reading their code; the rest are searched for the
 * query itself. The result is exact: a record without an entry yet is simply searched.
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
 * indexed. Entries are made beside the page (`entryMaker`): the whole library once after the
 * list is painted, and the project folder's records as they are read, so that the library
 * merged from them is searched through its entries from its first render on.
 */
import { whenLibraryPainted } from '../startup/startOrder';
import { inSlices, yieldToPage } from '../utils/inSlices';
import { makeEntries, SLICE_MS } from './entryMaker';
import { ASCII_WORDS, makeEntry, queryHashes, type SearchEntry } from './searchEntry';

export interface Searchable {
  /** A copy of a record keeps its id: an unchanged copy takes over the record's entry. */
  id?: string;
  name: string;
  code: string;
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

const entries = new WeakMap<object, SearchEntry>();

/**
 * The last record given an entry per id (of the list indexed last, or read ahead), whose entry
 * an unchanged copy takes over.
 */
const originals = new Map<string, Searchable>();

/** The record's entry, or that of its unchanged original; none when it has to be indexed. */
function entryFor(record: Searchable): SearchEntry | undefined {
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

const nameOf = (record: Searchable) => (typeof record.name === 'string' ? record.name : '');
const codeOf = (record: Searchable) => (typeof record.code === 'string' ? record.code : '');

/** Keeps `entry` as the record's, unless it has one already. */
function takeEntry(record: Searchable, entry: SearchEntry): void {
  if (entries.has(record)) return;
  entries.set(record, entry);
  if (typeof record.id === 'string') originals.set(record.id, record);
}

function entryOf(record: Searchable): SearchEntry {
  let entry = entryFor(record);
  if (!entry) {
    entry = makeEntry(nameOf(record), codeOf(record));
    takeEntry(record, entry);
  }
  return entry;
}

/** Gives the records their entries, made beside the page; resolves once they have them. */
function indexBeside(records: readonly Searchable[]): Promise<void> {
  return makeEntries(records.map((record) => [nameOf(record), codeOf(record)] as const)).then((made) => {
    made.forEach((entry, i) => takeEntry(records[i], entry));
  });
}

const ASCII_ONLY = /^[\x00-\x7f]*$/;
const REGEXP_SPECIAL = /[\\^$.*+?()[\]{}|/]/g;
const FOLDING_CHARACTERS = /[\u0130\u212a]/;

/** Prepares a trimmed, lower-cased query for `textMatches`. */
export function compileQuery(text: string): CompiledQuery {
  const ascii = ASCII_ONLY.test(text);
  return {
    text,
    hashes: queryHashes(text),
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

/**
 * Per list whose records all have their entries: for each ASCII character, a bit set of the
 * positions whose record holds it (in its lower-cased name or code). The first key of a search
 * is one character, tested against the whole library; read from here it costs a few hundred
 * words instead of a walk through every record's entry, which took most of that keystroke over
 * a large library, run cold right after a start.
 */
const characterTables = new WeakMap<readonly Searchable[], Int32Array[]>();

const ASCII_CHARACTERS = 128;

/**
 * The positions of `list` whose record holds the query's one ASCII character, as a bit set (bit
 * `i & 31` of word `i >>> 5`); null for any other query, or while the list has no table.
 */
export function characterPositions(list: readonly Searchable[], query: CompiledQuery): Int32Array | null {
  return query.asciiCharacter >= 0 ? (characterTables.get(list)?.[query.asciiCharacter] ?? null) : null;
}

function newCharacterTable(length: number): Int32Array[] {
  const words = (length + 31) >>> 5;
  return Array.from({ length: ASCII_CHARACTERS }, () => new Int32Array(words));
}

function addToCharacterTable(table: Int32Array[], position: number, entry: SearchEntry): void {
  const word = position >>> 5;
  const bit = 1 << (position & 31);
  for (let w = 0; w < ASCII_WORDS; w++) {
    for (let bits = entry.ascii[w]; bits !== 0; bits &= bits - 1) table[w * 32 + 31 - Math.clz32(bits & -bits)][word] |= bit;
  }
}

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

/** Records sent beside the page at once: a few hundred kilobytes of text to copy. */
const BATCH = 64;
let queued: readonly Searchable[] | null = null;
let running = false;
/** Batches read ahead of the list that holds them whose entries are still being made. */
let aheadPending = 0;
let aheadDone: Promise<void> = Promise.resolve();

/**
 * Indexes records that a list given later will hold copies of (the project folder's, as they
 * are read), so that the list finds its entries made. Resolves once every record given so far
 * has its entry.
 */
export function indexAhead(records: readonly Searchable[]): Promise<void> {
  aheadPending++;
  const made = indexBeside(records.filter((record) => !entryFor(record))).finally(() => aheadPending--);
  aheadDone = Promise.all([aheadDone, made]).then(() => undefined);
  return aheadDone;
}

/** Forgets the originals of canvases that `list` no longer holds. */
function keepOriginalsOf(list: readonly Searchable[]): void {
  const ids = new Set(list.map((record) => record.id));
  for (const id of originals.keys()) if (!ids.has(id)) originals.delete(id);
}

/**
 * Indexes the records of `list` that have no entry yet: the list is walked in slices of a few
 * milliseconds (unchanged copies take their originals' entries on the way), the others are sent
 * beside the page in batches; then the list gets its character table. Stops early once `stale`
 * says a newer list is waiting; resolves true when the walk reached the list's end.
 */
async function indexMissing(list: readonly Searchable[], stale: () => boolean): Promise<boolean> {
  const sent: Promise<void>[] = [];
  let missing: Searchable[] = [];
  const table = newCharacterTable(list.length);
  let missingAt: number[] = [];
  const send = () => {
    const [batch, at] = [missing, missingAt];
    if (batch.length > 0) {
      sent.push(
        indexBeside(batch).then(() => batch.forEach((record, k) => addToCharacterTable(table, at[k], entryOf(record)))),
      );
    }
    missing = [];
    missingAt = [];
  };
  const walked = await new Promise<boolean>((resolve) => {
    let next = 0;
    const slice = () => {
      const end = performance.now() + SLICE_MS;
      while (next < list.length && !stale() && performance.now() < end) {
        const record = list[next++];
        const entry = entryFor(record);
        if (entry) {
          addToCharacterTable(table, next - 1, entry);
          continue;
        }
        missingAt.push(next - 1);
        missing.push(record);
        if (missing.length === BATCH) send();
      }
      send();
      if (next < list.length && !stale()) yieldToPage(slice);
      else resolve(next === list.length);
    };
    slice();
  });
  await Promise.all(sent);
  if (walked && !stale()) characterTables.set(list, table);
  return walked;
}

/**
 * Indexes the records that have no entry yet, after the list is painted; a newer list given
 * meanwhile replaces the one being worked through.
 */
export function indexInBackground(records: readonly Searchable[]): Promise<void> {
  queued = records;
  if (running) return Promise.resolve();
  running = true;
  return whenLibraryPainted().then(async () => {
    let list: readonly Searchable[];
    let walked: boolean;
    do {
      list = queued!;
      walked = await indexMissing(list, () => queued !== list);
      // A walk cut short by a newer list is done again when this list came back meanwhile.
    } while (queued !== list || !walked);
    // Records read ahead are kept for the list to come.
    if (aheadPending === 0) keepOriginalsOf(list);
    running = false;
    queued = null;
    warmUp(list);
  });
}
