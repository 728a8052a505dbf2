/**
 * A searchable text's entry in the search index: its lower-cased name and a signature of its
 * text, a bit array holding one hashed bit for every character, pair and triple of neighbours
 * (letters lower-cased, every non-ASCII code unit counted as one and the same unit). A text that
 * contains the query has every bit of the query's own grams, so most texts that cannot match
 * are passed over without reading them.
 *
 * Pure and self-contained: entries are made in the search index's worker, and in the page where
 * no worker runs.
 */

export interface SearchEntry {
  name: string;
  /** Exactly which ASCII characters the lower-cased name and code hold: 128 bits. */
  ascii: Int32Array;
  /** The signature's index bits are the top `32 - shift` bits of a gram's hash. */
  shift: number;
  signature: Int32Array;
  /** The text holds a character that lower-cases into an ASCII letter. */
  foldsIntoAscii: boolean;
}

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

/** Words of an entry's ASCII bits: one bit for each of the 128 characters. */
export const ASCII_WORDS = 4;

/** Words of the signature whose index bits are the top `32 - shift` bits of a hash. */
export const signatureWords = (shift: number) => 1 << (32 - shift - 5);

/** The entry of a record with this name and code. */
export function makeEntry(name: string, code: string): SearchEntry {
  // About one bit per character keeps an eighth of the bits set for code.
  let log = MIN_BITS_LOG;
  while (log < MAX_BITS_LOG && 1 << log < name.length + code.length) log++;
  const shift = 32 - log;
  const signature = new Int32Array(signatureWords(shift));
  const ascii = new Int32Array(ASCII_WORDS);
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
  return { name: name.toLowerCase(), ascii, shift, signature, foldsIntoAscii: nameFolds || codeFolds };
}

/** The hashes of the grams of a lower-cased query, the rarest kind (triples) first. */
export function queryHashes(text: string): Int32Array {
  const keys = new Set<number>();
  foldedGrams(text, (count) => {
    for (let i = 0; i < count; i++) keys.add(windowGrams[i]);
  });
  // Triples rule out most records, single characters the fewest: test them first.
  return Int32Array.from([...keys].sort((x, y) => y - x), hashOf);
}
