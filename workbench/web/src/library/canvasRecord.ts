/**
 * Canvas records: the unit of the library. Creation, the one normaliser for stored records, the
 * naming rules, and the record changes the workspace store applies. Every change returns a new
 * record; spreads keep the keys where they were, so stored JSON keeps its field order.
 */
import { isPlainObject } from '@quillo/common/plainObject';
import { defaultPackaging, normalizePackaging, type PackagingSettings } from '../packaging/packagingSettings';

export type CanvasSource = 'paste' | 'file' | 'import' | 'duplicate' | 'unknown';

export const CANVAS_SOURCES: readonly CanvasSource[] = ['paste', 'file', 'import', 'duplicate', 'unknown'];

export const DEFAULT_CANVAS_NAME = 'Untitled Canvas.jsx';
export const NEW_CANVAS_NAME = 'NewComponent.jsx';

/** Fields in their stored order. */
export interface CanvasRecord {
  /** Creation time in epoch milliseconds as a decimal string; the canvas frame's storage key. */
  id: string;
  /** File-style name, normally with an extension. */
  name: string;
  code: string;
  /** ISO 8601 in UTC with milliseconds and "Z". */
  createdAt: string;
  updatedAt: string;
  source: CanvasSource;
  packaging: PackagingSettings;
  categoryId: string | null;
  /** Only on records read from the project folder: the category the file carried. */
  category?: { name: string; tint: string | null } | null;
  /** Only on records read from the project folder: the file they came from. */
  _file?: string;
}

export interface CreateCanvasOptions {
  createdAt?: string | null;
  updatedAt?: string | null;
  source?: CanvasSource | null;
  packaging?: PackagingSettings | null;
  categoryId?: string | null;
}

export type SizeBucket = 'empty' | 'xs' | 's' | 'm' | 'l' | 'xl';

const EXTENSION = /\.[A-Za-z0-9]+$/;

function isoTime(ms: number): string {
  return new Date(ms).toISOString();
}

/** An id for a record that has none: its time, "-" and random base-36 characters. */
export function freshCanvasId(nowMs: number = Date.now()): string {
  return `${nowMs}-${Math.random().toString(36).slice(2, 8)}`;
}

export function createCanvasRecord(name: string, code: string, options: CreateCanvasOptions = {}): CanvasRecord {
  const nowMs = Date.now();
  const now = isoTime(nowMs);
  return {
    id: String(nowMs),
    name,
    code,
    createdAt: options.createdAt ?? now,
    updatedAt: options.updatedAt ?? now,
    source: options.source ?? 'unknown',
    packaging: options.packaging ? { ...options.packaging } : defaultPackaging(name),
    categoryId: options.categoryId ?? null,
  };
}

function storedText(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

/** The id a stored record carries as text, or null when it has no usable one. */
export function storedCanvasId(value: unknown): string | null {
  if (typeof value === 'string' && value !== '') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return null;
}

/**
 * Builds a fresh record from a stored object with the read-back defaults (browser storage and
 * project files alike); other fields (such as `category` and `_file`) are not carried over.
 * `fallbackSource` is the source of a record that names none. Throws a TypeError for a value
 * that is not an object, which the list reader sets aside.
 */
export function normalizeCanvasRecord(stored: unknown, fallbackSource: CanvasSource = 'unknown'): CanvasRecord {
  if (!isPlainObject(stored)) {
    throw new TypeError(`a canvas record must be an object, not ${stored === null ? 'null' : Array.isArray(stored) ? 'a list' : typeof stored}`);
  }
  const value = stored;
  const id = storedCanvasId(value.id);
  const createdAt = storedText(value.createdAt);
  const updatedAt = storedText(value.updatedAt) ?? createdAt;
  // One clock reading per record, so a record without times gets createdAt equal to updatedAt;
  // read only for a record without an id or a creation time (a library read at the start has both).
  const nowMs = id === null || createdAt === null ? Date.now() : 0;
  const now = createdAt === null ? isoTime(nowMs) : '';
  const name = typeof value.name === 'string' ? value.name : DEFAULT_CANVAS_NAME;
  const source = value.source;
  return {
    // Two id-less records must not end up sharing one id: a delete would hit both.
    id: id ?? freshCanvasId(nowMs),
    name,
    code: typeof value.code === 'string' ? value.code : '',
    createdAt: createdAt ?? now,
    updatedAt: updatedAt ?? now,
    source: CANVAS_SOURCES.includes(source as CanvasSource) ? (source as CanvasSource) : fallbackSource,
    packaging: normalizePackaging(value.packaging, name),
    categoryId: storedText(value.categoryId),
  };
}

/** Name of a canvas saved from the editor. */
export function newCanvasName(input: string): string {
  const trimmed = typeof input === 'string' ? input.trim() : '';
  if (trimmed === '') return NEW_CANVAS_NAME;
  return EXTENSION.test(trimmed) ? trimmed : `${trimmed}.jsx`;
}

/** Name after an edit-save: the new input keeps the old name's extension unless it brings its own. */
export function editSaveName(oldName: string, input: string): string {
  const extension = EXTENSION.exec(oldName)?.[0] ?? '.jsx';
  const trimmed = typeof input === 'string' ? input.trim() : '';
  if (trimmed === '') return oldName;
  return EXTENSION.test(trimmed) ? trimmed : trimmed + extension;
}

/** Display stem: the name without a final extension that holds no ".", "/" or "\". */
export function stripExtension(name: string | null | undefined): string {
  if (typeof name !== 'string') return '';
  const stem = name.replace(/\.[^./\\]*$/, '');
  return stem === '' ? name : stem;
}

export function findEqualCanvas(list: unknown, name: string, code: string): CanvasRecord | null {
  if (!Array.isArray(list)) return null;
  return (list as CanvasRecord[]).find((record) => record?.name === name && record?.code === code) ?? null;
}

/** A copy named stem + " Copy.jsx", with default packaging and no category. */
export function duplicateCanvasRecord(record: CanvasRecord): CanvasRecord {
  const stem = record.name.replace(/\.[^.]*$/, '');
  return createCanvasRecord(`${stem} Copy.jsx`, record.code, { source: 'duplicate' });
}

export function nextActiveAfterDelete(list: readonly CanvasRecord[], id: string): string | null {
  return list.find((record) => record.id !== id)?.id ?? null;
}

/** Size class of a text by its length in UTF-16 code units. */
export function sizeBucket(code: string | null | undefined): SizeBucket {
  const length = typeof code === 'string' ? code.length : 0;
  if (length === 0) return 'empty';
  if (length < 500) return 'xs';
  if (length < 2_000) return 's';
  if (length < 10_000) return 'm';
  if (length < 40_000) return 'l';
  return 'xl';
}

function stamped(): string {
  return isoTime(Date.now());
}

/** Rename: the caller has trimmed the name and rejected an empty one; no extension is added. */
export function renameCanvasRecord(record: CanvasRecord, name: string): CanvasRecord {
  return { ...record, name, updatedAt: stamped() };
}

/** Lays the given fields over the record's packaging (or the default of its name). */
export function updateCanvasPackaging(record: CanvasRecord, changes: Partial<PackagingSettings>): CanvasRecord {
  const given = Object.fromEntries(Object.entries(changes).filter(([, value]) => value !== undefined));
  // Keys already present keep their place; only new ones are appended.
  const packaging: PackagingSettings = Object.assign({ ...(record.packaging ?? defaultPackaging(record.name)) }, given);
  return { ...record, packaging, updatedAt: stamped() };
}

export interface EditSaveChanges {
  code?: string;
  name?: string;
  /** Absent: unchanged; empty or null: no category. */
  categoryId?: string | null;
}

export function editSaveCanvasRecord(record: CanvasRecord, changes: EditSaveChanges): CanvasRecord {
  return {
    ...record,
    code: changes.code ?? record.code,
    name: changes.name ?? record.name,
    categoryId: changes.categoryId === undefined ? record.categoryId : changes.categoryId || null,
    source: 'paste',
    updatedAt: stamped(),
  };
}

export function assignCanvasRecordCategory(record: CanvasRecord, categoryId: string | null): CanvasRecord {
  return { ...record, categoryId: categoryId || null, updatedAt: stamped() };
}
