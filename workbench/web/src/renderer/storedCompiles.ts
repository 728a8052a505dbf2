// The workbench's compiled canvases kept across starts (the shared compiled cache), one entry per
// source text: the canvas shown at a start, and any canvas viewed before, renders as soon as its
// frame page is ready instead of waiting for the compiler's load and first compiles.
import { compiledFrom, keepCompiledEntry, readCompiledEntry } from '@quillo/common/pipeline/compiledCache';

const CACHE_NAME = 'quillo-compiled-canvases';
// Entries written longest ago go beyond this (each is about twice its canvas's code).
const MAX_ENTRIES = 300;

export interface StoredCompiles {
  /** The compiled code kept for `source`, or undefined. */
  get(source: string): Promise<string | undefined>;
  keep(source: string, compiled: string): void;
}

/** The entry's address: a digest of the source, which the entry itself holds to be compared. */
async function entryUrl(source: string): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(source)));
  return `https://compiled-canvas.invalid/${Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('')}`;
}

export const storedCompiles: StoredCompiles = {
  get: (source) =>
    entryUrl(source).then(
      async (url) => compiledFrom(await readCompiledEntry(CACHE_NAME, url), source),
      () => undefined,
    ),
  keep: (source, compiled) =>
    void entryUrl(source).then(
      (url) => keepCompiledEntry(CACHE_NAME, url, { source, compiled }, { maxEntries: MAX_ENTRIES }),
      () => undefined,
    ),
};
