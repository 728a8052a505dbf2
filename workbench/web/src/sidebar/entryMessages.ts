import { ASCII_WORDS, signatureWords, type SearchEntry } from './searchEntry';

/** Texts to index: each one a name and a code. */
export interface EntryRequest {
  id: number;
  texts: (readonly [name: string, code: string])[];
}

/**
 * Entries as they cross into the page: three arrays for the whole batch. Copied between threads
 * as two arrays and an object each, a batch costs the page about as much to take in as making
 * the entries of short texts there; packed, some twentieth of that.
 */
export interface PackedEntries {
  /** Each entry's ASCII words, then its signature's words. */
  words: Int32Array;
  shifts: Uint8Array;
  /** 1 where the text folds into ASCII. */
  folds: Uint8Array;
}

/** Their entries, in the order of the request's texts. */
export interface EntryReply {
  id: number;
  entries: PackedEntries;
}

export function packEntries(entries: readonly SearchEntry[]): PackedEntries {
  let length = 0;
  for (const entry of entries) length += ASCII_WORDS + entry.signature.length;
  const packed = { words: new Int32Array(length), shifts: new Uint8Array(entries.length), folds: new Uint8Array(entries.length) };
  let at = 0;
  entries.forEach((entry, i) => {
    packed.words.set(entry.ascii, at);
    packed.words.set(entry.signature, at + ASCII_WORDS);
    at += ASCII_WORDS + entry.signature.length;
    packed.shifts[i] = entry.shift;
    packed.folds[i] = entry.foldsIntoAscii ? 1 : 0;
  });
  return packed;
}

/** The entries of the texts named `names`, in their order; their arrays are views of `words`. */
export function unpackEntries({ words, shifts, folds }: PackedEntries, names: readonly string[]): SearchEntry[] {
  const entries: SearchEntry[] = [];
  let at = 0;
  for (let i = 0; i < shifts.length; i++) {
    const length = signatureWords(shifts[i]);
    entries.push({
      name: names[i].toLowerCase(),
      ascii: words.subarray(at, at + ASCII_WORDS),
      shift: shifts[i],
      signature: words.subarray(at + ASCII_WORDS, at + ASCII_WORDS + length),
      foldsIntoAscii: folds[i] === 1,
    });
    at += ASCII_WORDS + length;
  }
  return entries;
}
