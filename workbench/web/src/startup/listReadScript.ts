/**
 * The page's first use of browser storage, and the library list's read when storage holds no
 * list, made by a small script at the head of the page, before its style sheet and modules.
 * The first use of storage loads all of it at once (megabytes with a large stored library),
 * and the read's answer takes the shell some time: both then overlap the loading of the page's
 * own files instead of following it. The entry takes the started calls (`earlyFolderRead`).
 *
 * This module imports no code: the page's build turns `listReadScript()` into the inline script.
 */
import type { TextFileEntry } from '@quillo/common/pageApi/index';

/** The arguments of the read: those of the read the program starts as it starts. */
export const LIST_READ_ARGS = {
  path: 'ZOQ Apps Projects',
  extensions: ['.zoqapp', '.quillodesk'],
  maxBytes: 64 * 1024 * 1024,
  omitFields: ['code'],
  baseDir: 'document',
} as const;

/** Where the script leaves the calls it started, for the entry to take. */
export const STARTED_LIST_READ_GLOBAL = '__quilloStartedListRead';

/** The browser-storage key of the library list; a stored list is shown instead of the read. */
const STORED_LIST_KEY = 'tovik_canvases_v2';

/** The calls the script started: the folder's files without their code, and the documents folder. */
export interface StartedListRead {
  files: Promise<TextFileEntry[]>;
  documentDir: Promise<string>;
}

/**
 * The script's text: in the shell's page, and when browser storage holds no list (as
 * `storedCanvasListEmpty` tells it), it sends both calls and leaves their answers' promises,
 * handled, so a failure before the entry takes them is no unhandled rejection.
 */
export function listReadScript(): string {
  return `(function () {
  var bridge = window.__QUILLO__;
  if (!bridge || typeof bridge.invoke !== 'function') return;
  var stored = null;
  try { stored = window.localStorage.getItem(${JSON.stringify(STORED_LIST_KEY)}); } catch (e) {}
  if (stored && stored !== '[]') return;
  var files = bridge.invoke('fs.readTextFiles', ${JSON.stringify(LIST_READ_ARGS)});
  var documentDir = bridge.invoke('path.documentDir', {});
  files.catch(function () {});
  documentDir.catch(function () {});
  window[${JSON.stringify(STARTED_LIST_READ_GLOBAL)}] = { files: files, documentDir: documentDir };
})();`;
}

/** Takes the calls the script started, once; undefined when it started none. */
export function takeStartedListRead(): StartedListRead | undefined {
  const holder = window as unknown as Record<string, StartedListRead | undefined>;
  const started = holder[STARTED_LIST_READ_GLOBAL];
  delete holder[STARTED_LIST_READ_GLOBAL];
  return started;
}
