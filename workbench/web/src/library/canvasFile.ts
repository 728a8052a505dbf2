/**
 * The canvas file "quillo-desk/canvas@1": the one reader and writer of its two variants.
 *
 * - The project file (one per canvas in the projects folder) carries the whole record: id,
 *   times, source and category id beside name, code, packaging and the category's name and tint.
 * - The share file (sent to another user) carries only what reopens the canvas elsewhere: name,
 *   code, packaging without the icon path, and the category's name and tint.
 *
 * Both share the schema and the extension, so either reads as the other: a project file opens
 * as a share file, and a share file in the projects folder is read as a record with fresh
 * record fields. Fields are checked one by one, so one odd value never spoils a file.
 */
import { isPlainObject } from '@quillo/common/plainObject';
import { normalizePackaging, type PackagingSettings } from '../packaging/packagingSettings';
import { normalizeCanvasRecord, type CanvasRecord } from './canvasRecord';

export const CANVAS_FILE_SCHEMA = 'quillo-desk/canvas@1';
export const SHARE_FILE_EXTENSION = '.zoqapp';
export const LEGACY_SHARE_FILE_EXTENSION = '.quillodesk';
/** Both canvas-file extensions, lower-case, as the folder listing call takes them. */
export const CANVAS_FILE_EXTENSIONS: readonly string[] = [SHARE_FILE_EXTENSION, LEGACY_SHARE_FILE_EXTENSION];

export const SHARE_MESSAGES = {
  noCanvas: 'Cannot share: no canvas provided.',
  notShareFile: 'That file is not a valid ZOQ Apps share file.',
  missingNameOrCode: 'This share file is missing its canvas name or code.',
} as const;

export const NOT_A_PROJECT_FILE = 'Not a valid ZOQ Apps project file.';

/** The category a file carries: its name, and its tint when the file gave a text. */
export interface CarriedCategory {
  name: string;
  tint: string | null;
}

export interface SharedCanvas {
  name: string;
  code: string;
  packaging: PackagingSettings;
  category: CarriedCategory | null;
}

export interface ShareableCanvas {
  name: string;
  code?: string | null;
  packaging?: PackagingSettings | null;
}

export interface SerializeShareOptions {
  category?: { name: string; tint: string } | null;
  /** The `sharedAt` text; the current time when absent. */
  now?: string;
}

/** A record read from a project file: the category it carried and the file it came from. */
export type ProjectRecord = Omit<CanvasRecord, 'category' | '_file'> & { category: CarriedCategory | null; _file?: string };

/** True for names ending in either canvas-file extension, in any case. */
export function isCanvasFileName(name: unknown): boolean {
  if (typeof name !== 'string') return false;
  const lower = name.toLowerCase();
  return CANVAS_FILE_EXTENSIONS.some((extension) => lower.endsWith(extension));
}

/**
 * Packaging as it travels to another machine: the icon path names a file on the sender's
 * machine, so it never leaves it.
 */
export function portablePackaging(packaging: unknown, name: string): PackagingSettings {
  return { ...normalizePackaging(packaging, name), iconPath: null };
}

/** The category a canvas file carries: an object with a string name, its tint when a string. */
export function carriedCategory(value: unknown): CarriedCategory | null {
  if (!isPlainObject(value) || typeof value.name !== 'string') return null;
  return { name: value.name, tint: typeof value.tint === 'string' ? value.tint : null };
}

function fileText(fields: Record<string, unknown>): string {
  return JSON.stringify(fields, null, 2);
}

// Writing

export function serializeProjectFile(
  record: CanvasRecord,
  category: { name: string; tint: string | null } | null,
  now: string = new Date().toISOString(),
): string {
  return fileText(projectFileFields(record, category, now));
}

function projectFileFields(record: CanvasRecord, category: { name: string; tint: string | null } | null, now: string): Record<string, unknown> {
  return {
    schema: CANVAS_FILE_SCHEMA,
    id: String(record.id),
    name: record.name,
    code: typeof record.code === 'string' ? record.code : '',
    packaging: normalizePackaging(record.packaging, record.name),
    category: category ? { name: category.name, tint: category.tint } : null,
    categoryId: record.categoryId ?? null,
    source: record.source ?? 'unknown',
    createdAt: record.createdAt || now,
    updatedAt: record.updatedAt || now,
    sharedAt: now,
  };
}

export function serializeShareFile(canvas: ShareableCanvas | null | undefined, options: SerializeShareOptions = {}): string {
  if (!canvas || typeof canvas.name !== 'string' || canvas.name === '') throw new Error(SHARE_MESSAGES.noCanvas);
  return fileText({
    schema: CANVAS_FILE_SCHEMA,
    name: canvas.name,
    code: typeof canvas.code === 'string' ? canvas.code : '',
    packaging: portablePackaging(canvas.packaging, canvas.name),
    category: options.category ? { name: options.category.name, tint: options.category.tint } : null,
    sharedAt: options.now ?? new Date().toISOString(),
    watermark: null,
  });
}

/**
 * The part of a file's text that decides whether it must be written again: the text with its
 * `sharedAt` blanked. Files written by a pass and files found at load compare alike.
 */
export function comparableFileText(text: string): string | null {
  try {
    const parsed: unknown = JSON.parse(text);
    return isPlainObject(parsed) ? comparableFields(parsed) : null;
  } catch {
    return null;
  }
}

/** `comparableFileText` of a file whose text parsed into `fields`. */
export function comparableFields(fields: Record<string, unknown>): string {
  return fileText('sharedAt' in fields ? { ...fields, sharedAt: '' } : fields);
}

/**
 * True when a file whose text parsed into `fields` compares alike with what
 * `serializeProjectFile(record, category)` writes, found without writing either text out: the
 * same keys in the same order and equal values, `sharedAt` aside.
 */
export function fieldsHoldRecord(fields: Record<string, unknown>, record: CanvasRecord, category: { name: string; tint: string | null } | null): boolean {
  return sameJson(fields, projectFileFields(record, category, ''), 'sharedAt');
}

/** Values that `JSON.stringify` writes alike; `skipped` is a key whose values are not compared. */
function sameJson(a: unknown, b: unknown, skipped?: string): boolean {
  if (a === b) return true;
  if (!isPlainObject(a) || !isPlainObject(b)) return false;
  const keys = Object.keys(a);
  const others = Object.keys(b);
  if (keys.length !== others.length) return false;
  for (let i = 0; i < keys.length; i++) {
    const key = keys[i];
    if (key !== others[i]) return false;
    if (key !== skipped && !sameJson(a[key], b[key])) return false;
  }
  return true;
}

// Reading

type CanvasFileRead =
  | { type: 'success'; value: Record<string, unknown> & { name: string; code: string } }
  | { type: 'error'; reason: 'not-json' | 'not-canvas-file' | 'missing-name-or-code'; cause?: unknown };

/**
 * The common gate of both variants: JSON, an object of this schema, a text name and code. A
 * text read with its code left out (`codeLeftOut`) passes without one.
 */
function readCanvasFileObject(text: string, codeLeftOut = false): CanvasFileRead {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (cause) {
    return { type: 'error', reason: 'not-json', cause };
  }
  if (!isPlainObject(parsed) || parsed.schema !== CANVAS_FILE_SCHEMA) return { type: 'error', reason: 'not-canvas-file' };
  if (codeLeftOut && !('code' in parsed)) parsed.code = '';
  if (typeof parsed.name !== 'string' || typeof parsed.code !== 'string') return { type: 'error', reason: 'missing-name-or-code' };
  return { type: 'success', value: parsed as Record<string, unknown> & { name: string; code: string } };
}

export function parseShareFile(text: string): SharedCanvas {
  const read = readCanvasFileObject(text);
  if (read.type === 'error') throw new Error(read.reason === 'missing-name-or-code' ? SHARE_MESSAGES.missingNameOrCode : SHARE_MESSAGES.notShareFile);
  const { name, code, packaging, category } = read.value;
  return { name, code, packaging: normalizePackaging(packaging, name), category: carriedCategory(category) };
}

/**
 * Reads a project file with the record rules of browser storage; a file without record fields
 * (a share file) counts as an import read now. Text that is not JSON throws its SyntaxError.
 * A text read without its code (for the list alone) gives a record with empty code.
 */
export function parseProjectFile(text: string, options: { codeLeftOut?: boolean } = {}): ProjectRecord {
  return readProjectFile(text, options).record;
}

/** `parseProjectFile`, with the fields the text parsed into. */
export function readProjectFile(text: string, options: { codeLeftOut?: boolean } = {}): { record: ProjectRecord; fields: Record<string, unknown> } {
  const read = readCanvasFileObject(text, options.codeLeftOut);
  if (read.type === 'error') throw read.reason === 'not-json' ? read.cause : new Error(NOT_A_PROJECT_FILE);
  // The fresh record takes the category in place: a copy of every record of a library read at
  // the start costs more than reading it did.
  const record = normalizeCanvasRecord(read.value, 'import');
  record.category = carriedCategory(read.value.category);
  return { record: record as ProjectRecord, fields: read.value };
}
