// The one normaliser of render load log entries: every appended report and every entry read
// back from storage goes through it, so the dialog and the diagnostic report see one shape.

import type { CanvasKind, LoadReport } from '@quillo/common/frame/protocol';
import { isPlainObject } from '@quillo/common/plainObject';

export interface RenderLogDependency {
  name: string;
  source: string;
  status: 'loaded' | 'failed';
  error: string | null;
}

export interface RenderLogEntry {
  ts: string;
  project: string;
  file: string;
  kind: CanvasKind | string;
  status: 'rendered' | 'error';
  error: string | null;
  dependencies: RenderLogDependency[];
}

/** A frame's load report with the canvas's project and file names added by the caller. */
export type LoadLogReport = Partial<LoadReport> & { project?: string | null; file?: string | null; ts?: string | null };

export const LOAD_LOG_LIMIT = 50;

type Loose = Record<string, unknown>;


/** The value as text; null for absent values and the empty text. */
function textOrNull(value: unknown): string | null {
  if (value === undefined || value === null) return null;
  const text = typeof value === 'string' ? value : String(value);
  return text === '' ? null : text;
}

function textOr(value: unknown, fallback: string): string {
  return textOrNull(value) ?? fallback;
}

export function normaliseDependency(raw: unknown): RenderLogDependency {
  const dep: Loose = isPlainObject(raw) ? raw : typeof raw === 'string' ? { name: raw } : {};
  return {
    name: dep.name === undefined || dep.name === null ? 'unknown' : String(dep.name),
    source: dep.source === undefined || dep.source === null ? 'unknown' : String(dep.source),
    status: dep.status === 'failed' ? 'failed' : 'loaded',
    error: textOrNull(dep.error),
  };
}

/** The current time as ISO 8601 UTC with milliseconds, or "" when the clock cannot be formatted. */
export function nowIso(): string {
  try {
    return new Date().toISOString();
  } catch {
    return '';
  }
}

/** A report (or a stored entry) as an entry; `fallbackTs` is used when it carries no `ts`. */
export function normaliseEntry(raw: LoadLogReport | Loose, fallbackTs: string): RenderLogEntry {
  const r = raw as Loose;
  return {
    ts: typeof r.ts === 'string' && r.ts !== '' ? r.ts : fallbackTs,
    project: textOr(r.project, 'Untitled'),
    file: textOr(r.file, 'canvas'),
    kind: textOr(r.kind, 'component'),
    status: r.status === 'error' ? 'error' : 'rendered',
    error: textOrNull(r.error),
    dependencies: Array.isArray(r.dependencies) ? r.dependencies.map(normaliseDependency) : [],
  };
}

/** An entry counts as failed when it errored or any of its dependencies failed. */
export function isFailedEntry(entry: RenderLogEntry): boolean {
  return entry.status === 'error' || entry.dependencies.some((d) => d.status === 'failed');
}

/**
 * The log kept in storage, read back: anything but a JSON array is an empty log; entries that
 * are not objects are dropped, the rest normalised (an older or hand-edited entry must not break
 * the dialog or the diagnostic report).
 */
export function parseStoredLog(text: string | null): RenderLogEntry[] {
  if (text === null) return [];
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  return value
    .filter(isPlainObject)
    .slice(0, LOAD_LOG_LIMIT)
    .map((entry) => normaliseEntry(entry, ''));
}
