import type { SearchEntry } from './searchEntry';

/** Texts to index: each one a name and a code. */
export interface EntryRequest {
  id: number;
  texts: (readonly [name: string, code: string])[];
}

/** Their entries, in the order of the request's texts. */
export interface EntryReply {
  id: number;
  entries: SearchEntry[];
}
