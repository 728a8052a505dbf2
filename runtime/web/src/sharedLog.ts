// The shared-folder log's pure rules: entries, one file's lines, and the last-writer-wins merge
// of every client's file. No I/O here (see sharedApi.ts).

export type SharedOp = 'put' | 'del';

/** One line of a client's log file, keys in this order. */
export interface SharedEntry {
  ts: number;
  client: string;
  seq?: number;
  op: string;
  collection: unknown;
  id: unknown;
  record?: unknown;
}

/** Collections: name -> (record id -> record). Null-prototype objects all the way down. */
export type SharedState = Record<string, Record<string, unknown>>;

// As keys of the merged objects these would reach the objects' prototypes (a collaborator's
// line could otherwise set Object.prototype members in every reader's page).
const RESERVED_KEYS: ReadonlySet<string> = new Set(['__proto__', 'constructor', 'prototype']);

const keyText = (value: unknown): string => (typeof value === 'string' ? value : String(value));

export function makeSharedEntry(
  op: SharedOp,
  collection: unknown,
  id: unknown,
  record: unknown,
  client: string,
  seq: number,
  ts: number = Date.now(),
): SharedEntry {
  const entry: SharedEntry = { ts, client, seq, op, collection, id };
  if (op === 'put' && record !== undefined) entry.record = record;
  return entry;
}

/** The log file of a client: its id with everything but ASCII letters, digits and "-" removed. */
export function sharedLogFileName(clientId: string): string {
  return clientId.replace(/[^A-Za-z0-9-]/g, '') + '.jsonl';
}

/** The folder without its trailing "/" and "\" characters, one "/", the file name. */
export function sharedLogPath(folder: string, clientId: string): string {
  return folder.replace(/[/\\]+$/, '') + '/' + sharedLogFileName(clientId);
}

function isEntry(value: unknown): value is SharedEntry {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return false;
  const e = value as Record<string, unknown>;
  return (
    typeof e.ts === 'number' && Number.isFinite(e.ts) &&
    typeof e.client === 'string' &&
    (e.seq === undefined || (typeof e.seq === 'number' && Number.isFinite(e.seq))) &&
    typeof e.op === 'string' && e.op !== '' &&
    e.collection !== undefined && e.collection !== null &&
    e.id !== undefined && e.id !== null
  );
}

/**
 * The entries of one file's text. A line that is not JSON, or not an entry with the fields and
 * types above, is skipped (a line cut by a crash among them); the rest still counts.
 */
export function parseSharedLog(text: string): SharedEntry[] {
  const entries: SharedEntry[] = [];
  for (const raw of text.split('\n')) {
    const line = raw.trim();
    if (line === '') continue;
    let value: unknown;
    try {
      value = JSON.parse(line);
    } catch {
      continue;
    }
    if (isEntry(value)) entries.push(value);
  }
  return entries;
}

/** Later time wins; then the greater client id (code-unit order); then the greater sequence number. */
export function isNewerEntry(a: SharedEntry, b: SharedEntry): boolean {
  if (a.ts !== b.ts) return a.ts > b.ts;
  if (a.client !== b.client) return a.client > b.client;
  return (a.seq ?? 0) > (b.seq ?? 0);
}

/** Merges the texts of every log file (in the order given): one winner per (collection, id). */
export function mergeSharedLogs(texts: readonly string[]): SharedState {
  const winners = new Map<string, Map<string, SharedEntry>>();
  for (const text of texts) {
    for (const entry of parseSharedLog(text)) {
      const collection = keyText(entry.collection);
      const id = keyText(entry.id);
      if (RESERVED_KEYS.has(collection) || RESERVED_KEYS.has(id)) continue;
      let group = winners.get(collection);
      if (!group) winners.set(collection, (group = new Map()));
      const current = group.get(id);
      if (!current || isNewerEntry(entry, current)) group.set(id, entry);
    }
  }
  const state: SharedState = Object.create(null);
  for (const [collection, group] of winners) {
    let records: Record<string, unknown> | null = null;
    for (const [id, entry] of group) {
      if (entry.op === 'del') continue;
      records ??= Object.create(null) as Record<string, unknown>;
      records[id] = entry.record;
    }
    if (records) state[collection] = records;
  }
  return state;
}

/** A collection as an array: `id` first, then the record's own enumerable fields over it. */
export function listCollection(state: SharedState, collection: unknown): Array<Record<string, unknown>> {
  const name = keyText(collection);
  const records = Object.prototype.hasOwnProperty.call(state, name) ? state[name] : undefined;
  if (!records) return [];
  return Object.keys(records).map((id) => {
    const record = records[id];
    return { id, ...(record !== null && typeof record === 'object' ? record : Object(record)) };
  });
}
