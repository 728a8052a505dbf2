// The render load log: the newest 50 load reports of the canvas frame, kept in browser storage,
// mirrored to a window global, echoed to the console and watched by the render-log dialog.
// One in-memory list per page; every storage, console, global and listener failure is swallowed
// so the list stays right and the next successful write brings storage up to date.

import {
  LOAD_LOG_LIMIT,
  isFailedEntry,
  normaliseEntry,
  nowIso,
  parseStoredLog,
  type LoadLogReport,
  type RenderLogEntry,
} from './normalise';

export const LOAD_LOG_STORAGE_KEY = 'quillo_load_log_v1';

export type LoadLogListener = (entries: RenderLogEntry[]) => void;

declare global {
  interface Window {
    __QUILLO_LOAD_LOG__?: RenderLogEntry[];
  }
}

function readStorage(): string | null {
  try {
    return window.localStorage.getItem(LOAD_LOG_STORAGE_KEY);
  } catch {
    return null;
  }
}

function writeStorage(entries: RenderLogEntry[]): void {
  try {
    window.localStorage.setItem(LOAD_LOG_STORAGE_KEY, JSON.stringify(entries));
  } catch {
    // Storage full or unavailable.
  }
}

function publish(entries: RenderLogEntry[]): void {
  try {
    window.__QUILLO_LOAD_LOG__ = entries;
  } catch {
    // A page that froze its window object.
  }
}

let log: RenderLogEntry[] = parseStoredLog(readStorage());
publish(log);

// Wrapped so that one function subscribed twice is two subscriptions, each removed on its own.
const listeners: Array<{ listener: LoadLogListener }> = [];

function notify(): void {
  for (const slot of listeners.slice()) {
    try {
      slot.listener(log.slice());
    } catch {
      // A failing listener must not stop the others.
    }
  }
}

function commit(next: RenderLogEntry[]): void {
  log = next;
  writeStorage(log);
  publish(log);
}

/** The console line for an entry (exported for the diagnostic report and tests). */
export function loadLogConsoleLine(entry: RenderLogEntry): { level: 'warn' | 'info'; text: string } {
  const prefix = `[load-log] ${entry.project} / ${entry.file} (${entry.kind})`;
  if (!isFailedEntry(entry)) return { level: 'info', text: `${prefix} \u2014 ok` };
  const failed = entry.dependencies.filter((d) => d.status === 'failed').length;
  const failures = failed > 0 ? `, ${failed} dependency failure(s)` : '';
  return { level: 'warn', text: `${prefix} \u2014 ${entry.status}${failures}` };
}

function echo(entry: RenderLogEntry): void {
  try {
    const line = loadLogConsoleLine(entry);
    if (line.level === 'warn') console.warn(line.text, { error: entry.error, dependencies: entry.dependencies });
    else console.info(line.text, entry.dependencies);
  } catch {
    // No console.
  }
}

/** Adds one report as the newest entry and returns the entry as stored. */
export function appendLoadLog(report: LoadLogReport): RenderLogEntry {
  const entry = normaliseEntry(report ?? {}, nowIso());
  commit([entry, ...log].slice(0, LOAD_LOG_LIMIT));
  echo(entry);
  notify();
  return entry;
}

/** A copy of the log, newest first. */
export function getLoadLog(): RenderLogEntry[] {
  return log.slice();
}

export function clearLoadLog(): void {
  commit([]);
  notify();
}

/** Calls `listener` with the list after every change; returns the function that removes it. */
export function subscribeLoadLog(listener: LoadLogListener): () => void {
  const slot = { listener };
  listeners.push(slot);
  return () => {
    const i = listeners.indexOf(slot);
    if (i !== -1) listeners.splice(i, 1);
  };
}
