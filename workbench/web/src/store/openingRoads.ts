/**
 * The three roads by which a file reaches the workspace: the shell's `open-file` event (a file
 * the workbench was started with or handed), the Load dialog and a dropped or chosen file. A
 * canvas-file name imports the canvas it holds; any other name opens the text as a canvas.
 * Failures go to the console with the road's text; nothing is added then.
 */
import { listen } from '@quillo/common/pageApi/index';
import { trackEvent } from '../analytics/analytics';
import { findEqualCanvas, sizeBucket } from '../library/canvasRecord';
import { isCanvasFileName, parseShareFile } from '../library/canvasFile';
import { readBrowserFile, readCanvasFile, showOpenCanvasDialog, type FileText } from '../platform/platform';
import type { WorkspaceModel } from './workspaceModel';

/** The `canvas_loaded` sources of the three opening roads. */
export const LOAD_SOURCES = {
  openFile: 'file-association',
  openFileShare: 'file-association-quillodesk',
  openFileDeduped: 'file-association-quillodesk-deduped',
  dialog: 'dialog-desktop',
  dialogShare: 'dialog-desktop-quillodesk',
  drop: 'dialog-web',
  dropShare: 'dialog-web-quillodesk',
} as const;

export const OPENING_MESSAGES = {
  openFromArgumentFailed: 'Failed to open file from argument:',
  openFailed: 'Failed to open file:',
} as const;

/** The shell's event carrying a path the workbench was asked to open. */
export const OPEN_FILE_EVENT = 'open-file';

/** What the dropped-file road needs of a change event: its target's files and a resettable value. */
export interface FileInputChangeLike {
  target: { files?: ArrayLike<File> | null; value?: string } | null;
}

interface RoadSources {
  share: string;
  plain: string;
}

/**
 * Opens a file's text as a canvas or an import and returns the `canvas_loaded` source. With
 * `dedupe`, a share file equal (name and code) to a canvas of the library shows that canvas.
 */
function openFileText(model: WorkspaceModel, testedName: string, file: FileText, sources: RoadSources, dedupe: boolean): string {
  if (!isCanvasFileName(testedName)) {
    model.addFileCanvas(file);
    return sources.plain;
  }
  const shared = parseShareFile(file.code);
  if (dedupe) {
    const equal = findEqualCanvas(model.getState().canvases, shared.name, shared.code);
    if (equal) {
      model.selectCanvas(equal.id);
      return LOAD_SOURCES.openFileDeduped;
    }
  }
  model.importSharedCanvas(shared);
  return sources.share;
}

/** The Load road: the open dialog, then the chosen file as a new canvas or an import. */
export async function loadFromDialog(model: WorkspaceModel): Promise<void> {
  try {
    const path = await showOpenCanvasDialog();
    if (path === null) return;
    const file = await readCanvasFile(path);
    const source = openFileText(model, path, file, { share: LOAD_SOURCES.dialogShare, plain: LOAD_SOURCES.dialog }, false);
    trackEvent('canvas_loaded', { source, size: sizeBucket(file.code) });
  } catch (error) {
    console.error(OPENING_MESSAGES.openFailed, error);
  }
}

/** The dropped-file road: the first file of the event's target; the target's value is reset. */
export async function openChosenFile(model: WorkspaceModel, event: FileInputChangeLike): Promise<void> {
  const target = event?.target ?? null;
  const file = target?.files?.[0];
  if (!file) return;
  const reading = readBrowserFile(file);
  // Reset so that giving the same file again fires a new change.
  if (target && 'value' in target) target.value = '';
  try {
    const read = await reading;
    const source = openFileText(model, file.name, read, { share: LOAD_SOURCES.dropShare, plain: LOAD_SOURCES.drop }, false);
    trackEvent('canvas_loaded', { source, size: sizeBucket(read.code) });
  } catch (error) {
    console.error(OPENING_MESSAGES.openFailed, error);
  }
}

/** The `open-file` road for one event's payload. */
export async function openFromArgument(model: WorkspaceModel, path: unknown): Promise<void> {
  try {
    if (typeof path !== 'string' || path === '') throw new Error('the open-file event carried no path');
    const file = await readCanvasFile(path);
    const source = openFileText(model, path, file, { share: LOAD_SOURCES.openFileShare, plain: LOAD_SOURCES.openFile }, true);
    trackEvent('canvas_loaded', { source, size: sizeBucket(file.code) });
  } catch (error) {
    console.error(OPENING_MESSAGES.openFromArgumentFailed, error);
  }
}

/** Listens for the shell's `open-file` events; returns the stopper (safe to call at once). */
export function listenForOpenFile(model: WorkspaceModel): () => void {
  let unlisten: (() => void) | null = null;
  let stopped = false;
  listen<unknown>(OPEN_FILE_EVENT, (event) => void openFromArgument(model, event.payload)).then(
    (stop) => {
      if (stopped) stop();
      else unlisten = stop;
    },
    () => {
      // Outside the desktop shell there is no open-file event.
    },
  );
  return () => {
    stopped = true;
    unlisten?.();
  };
}
