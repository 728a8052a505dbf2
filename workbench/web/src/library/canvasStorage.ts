/**
 * The library list and the editor draft in the page's local storage. The list is read through
 * `normalizeCanvasRecord` element by element; text that cannot be read is set aside before the
 * store writes its list back, and an earlier set-aside copy is never overwritten.
 */
import { normalizeCanvasRecord, storedCanvasId, type CanvasRecord } from './canvasRecord';
import { pageStorage, readStoredText, removeStoredKey, writeStoredText } from './browserStorage';

/** The library: a JSON array of records in list order (the key carries the format's version). */
export const CANVAS_LIST_KEY = 'tovik_canvases_v2';
/** Raw text of a library value that could not be read; later cases get numbered keys after it. */
export const CANVAS_LIST_CORRUPT_KEY = 'tovik_canvases_v2_corrupt';
/** The editor's text while the editor is open. */
export const EDITOR_DRAFT_KEY = 'tovik_editor_draft_v1';

const PARSE_ERROR_MESSAGE = 'Local storage parse error; preserved a backup at ';

/**
 * Keeps `raw` under the first free set-aside key and returns that key, or the key already
 * holding the same text; null when storage refused the copy.
 */
function setAsideCorruptText(raw: string): string | null {
  for (let n = 1; ; n++) {
    const key = n === 1 ? CANVAS_LIST_CORRUPT_KEY : `${CANVAS_LIST_CORRUPT_KEY}_${n}`;
    let existing: string | null;
    try {
      existing = pageStorage().getItem(key);
    } catch {
      return null;
    }
    if (existing === raw) return key;
    if (existing === null) return writeStoredText(key, raw) ? key : null;
  }
}

function reportSetAside(raw: string, error: unknown): void {
  const key = setAsideCorruptText(raw);
  if (key) console.error(PARSE_ERROR_MESSAGE + key, error);
  else console.error('Local storage parse error; the unreadable library text could not be preserved', error);
}

/** True when browser storage holds no library list; the stored text is not parsed. */
export function storedCanvasListEmpty(): boolean {
  const raw = readStoredText(CANVAS_LIST_KEY);
  return !raw || raw === '[]';
}

/** The stored library; never fails. */
export function loadCanvasList(): CanvasRecord[] {
  const raw = readStoredText(CANVAS_LIST_KEY);
  if (!raw) return [];

  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch (error) {
    reportSetAside(raw, error);
    return [];
  }
  if (!Array.isArray(parsed)) {
    setAsideCorruptText(raw);
    return [];
  }

  const records: CanvasRecord[] = [];
  const unreadable: string[] = [];
  const storedIds = new Set<string>();
  const idLess: CanvasRecord[] = [];
  parsed.forEach((element, index) => {
    try {
      const record = normalizeCanvasRecord(element);
      const storedId = storedCanvasId((element as { id?: unknown }).id);
      if (storedId === null) idLess.push(record);
      else storedIds.add(storedId);
      records.push(record);
    } catch (error) {
      unreadable.push(`element ${index}: ${error instanceof Error ? error.message : String(error)}`);
    }
  });
  // Ids made for id-less records must collide with no stored id and with each other.
  for (const record of idLess) {
    let candidate = record.id;
    for (let n = 2; storedIds.has(candidate); n++) candidate = `${record.id}-${n}`;
    record.id = candidate;
    storedIds.add(candidate);
  }
  if (unreadable.length > 0) reportSetAside(raw, new TypeError(`unreadable canvas records set aside (${unreadable.join('; ')})`));
  return records;
}

/** The web view's local-storage quota of a page's origin, in bytes (its default). */
export const LOCAL_STORAGE_QUOTA_BYTES = 5 * 1024 * 1024;

export const LIST_TOO_LARGE_MESSAGE = 'The library is too large for browser storage';

/** Fewer characters than the list's JSON holds: it costs no serialising. */
function listTextLowerBound(list: readonly CanvasRecord[]): number {
  let length = 0;
  for (const record of list) length += record.code.length + record.name.length;
  return length;
}

// The shortest list text storage has refused in this page: a list at least as long is refused too.
let refusedLength = Infinity;

/**
 * Writes the whole list; a storage failure (such as a full quota) reaches the caller. A list
 * that cannot fit is refused before it is serialised: megabytes of JSON that storage would
 * refuse cost the page a long task for nothing.
 */
export function saveCanvasList(list: readonly CanvasRecord[]): void {
  const storage = pageStorage();
  const bound = listTextLowerBound(list);
  if (bound > LOCAL_STORAGE_QUOTA_BYTES || bound >= refusedLength) throw new Error(LIST_TOO_LARGE_MESSAGE);
  const text = JSON.stringify(list);
  try {
    storage.setItem(CANVAS_LIST_KEY, text);
  } catch (error) {
    if ((error as { name?: unknown } | null)?.name === 'QuotaExceededError') refusedLength = Math.min(refusedLength, text.length);
    throw error;
  }
}

/** The stored draft, or "" when there is none or storage fails. */
export function loadEditorDraft(): string {
  return readStoredText(EDITOR_DRAFT_KEY) ?? '';
}

/** Stores a non-empty draft; an empty one removes the key. Failures are ignored. */
export function saveEditorDraft(text: string): void {
  if (typeof text === 'string' && text !== '') writeStoredText(EDITOR_DRAFT_KEY, text);
  else removeStoredKey(EDITOR_DRAFT_KEY);
}

export function clearEditorDraft(): void {
  removeStoredKey(EDITOR_DRAFT_KEY);
}
