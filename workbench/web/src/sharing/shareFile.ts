/**
 * The share file: a canvas file reduced to what another user needs to reopen the canvas (name,
 * code, packaging, category). It shares its schema and extension with the project files, so a
 * project file also reads as a share file.
 */
import { normalizePackaging, type PackagingSettings } from '../packaging/packagingSettings';

export const CANVAS_FILE_SCHEMA = 'quillo-desk/canvas@1';
export const SHARE_FILE_EXTENSION = '.zoqapp';
export const LEGACY_SHARE_FILE_EXTENSION = '.quillodesk';

export const SHARE_MESSAGES = {
  noCanvas: 'Cannot share: no canvas provided.',
  notShareFile: 'That file is not a valid ZOQ Apps share file.',
  missingNameOrCode: 'This share file is missing its canvas name or code.',
} as const;

export interface SharedCategory {
  name: string;
  tint: string | null;
}

export interface SharedCanvas {
  name: string;
  code: string;
  packaging: PackagingSettings;
  category: SharedCategory | null;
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

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** True for names ending in either canvas-file extension, in any case. */
export function isCanvasFileName(name: unknown): boolean {
  if (typeof name !== 'string') return false;
  const lower = name.toLowerCase();
  return lower.endsWith(SHARE_FILE_EXTENSION) || lower.endsWith(LEGACY_SHARE_FILE_EXTENSION);
}

/**
 * Packaging as it travels to another machine: the icon path names a file on the sender's
 * machine, so it never leaves it.
 */
export function portablePackaging(packaging: unknown, name: string): PackagingSettings {
  return { ...normalizePackaging(packaging, name), iconPath: null };
}

export function serializeShareFile(canvas: ShareableCanvas | null | undefined, options: SerializeShareOptions = {}): string {
  if (!canvas || typeof canvas.name !== 'string' || canvas.name === '') throw new Error(SHARE_MESSAGES.noCanvas);
  const category = options.category ? { name: options.category.name, tint: options.category.tint } : null;
  const file = {
    schema: CANVAS_FILE_SCHEMA,
    name: canvas.name,
    code: typeof canvas.code === 'string' ? canvas.code : '',
    packaging: portablePackaging(canvas.packaging, canvas.name),
    category,
    sharedAt: options.now ?? new Date().toISOString(),
    watermark: null,
  };
  return JSON.stringify(file, null, 2);
}

/** The category a canvas file carries: an object with a string name, its tint when a string. */
export function carriedCategory(value: unknown): SharedCategory | null {
  if (!isPlainObject(value) || typeof value.name !== 'string') return null;
  return { name: value.name, tint: typeof value.tint === 'string' ? value.tint : null };
}

export function parseShareFile(text: string): SharedCanvas {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    throw new Error(SHARE_MESSAGES.notShareFile);
  }
  if (!isPlainObject(parsed) || parsed.schema !== CANVAS_FILE_SCHEMA) throw new Error(SHARE_MESSAGES.notShareFile);
  const { name, code } = parsed;
  if (typeof name !== 'string' || typeof code !== 'string') throw new Error(SHARE_MESSAGES.missingNameOrCode);
  return {
    name,
    code,
    packaging: normalizePackaging(parsed.packaging, name),
    category: carriedCategory(parsed.category),
  };
}

/** The save dialog's suggestion: the name without its last extension, then ".zoqapp". */
export function shareFileName(canvasName: string | null | undefined): string {
  const name = typeof canvasName === 'string' ? canvasName : '';
  const stem = name.replace(/\.[^.]*$/, '');
  return (stem === '' ? 'canvas' : stem) + SHARE_FILE_EXTENSION;
}
