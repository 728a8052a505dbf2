/**
 * The workspace model as React sees it: one model per mounted page, read through
 * `useSyncExternalStore`, with its persistence and the shell's `open-file` road started once.
 * The state, the operations and the roads live in their own modules; this hook only binds them.
 */
import { useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import type { SharedCanvas } from '../library/canvasFile';
import type { CanvasRecord } from '../library/canvasRecord';
import type { Category } from '../library/categories';
import type { PackagingSettings } from '../packaging/packagingSettings';
import { createProjectSync, type LibrarySnapshot } from '../library/projectFolderSync';
import type { ProjectsFolderList } from '../library/projectFolder';
import { indexAhead } from '../sidebar/searchIndex';
import { takeEarlyFolderRead } from '../startup/earlyFolderRead';
import { afterNextPaint, markLibraryPainted } from '../startup/startOrder';
import { ensureImports as defaultEnsureImports } from '../utils/ensureImports';
import { exportCanvas } from './fileExport';
import { listenForOpenFile, loadFromDialog, openChosenFile, type FileInputChangeLike } from './openingRoads';
import { persistWorkspace, readStoredWorkspace, type WorkspacePersistence } from './persistence';
import { createWorkspaceModel, type WorkspaceModel, type WorkspaceOperations } from './workspaceModel';

export { LOAD_SOURCES, OPEN_FILE_EVENT, type FileInputChangeLike } from './openingRoads';

export interface CanvasStoreOptions {
  /** Import completion for component code; the page shell passes the real one. */
  ensureImports?: (code: string) => string;
}

export interface CanvasStore extends Omit<WorkspaceOperations, 'addFileCanvas' | 'applyFolderLibrary'> {
  // State
  /** The library, in library order. */
  canvases: CanvasRecord[];
  categories: Category[];
  /** The active canvas, or null when none is shown. */
  activeFile: CanvasRecord | null;
  /** The editor's text. */
  editCode: string;
  /** The editor is open. */
  isEditing: boolean;
  /** The note that a draft was restored at start is due. */
  draftRestored: boolean;
  /** The start-up merge with the project folder has finished (or failed). */
  libraryMerged: boolean;

  /** Saves the canvas's code through the save dialog; true when a file was written. */
  exportCanvas(id: string): Promise<boolean>;
  /** Lays the given fields over the canvas's packaging settings. */
  updatePackaging(id: string, changes: Partial<PackagingSettings>): void;
  /** The Load road: the open dialog, then the chosen file as a new canvas or an import. */
  handleLoadClick(): Promise<void>;
  /** The dropped-file road: the first file of the event's target; the target's value is reset. */
  handleFileInputChange(event: FileInputChangeLike): Promise<void>;
  /** Adds the shared canvas as a new active canvas (editor closed) and returns it. */
  importSharedCanvas(shared: SharedCanvas): CanvasRecord;
}

interface Workspace {
  model: WorkspaceModel;
  persistence: WorkspacePersistence;
  /** The folder's list read, taken when browser storage held no canvas. */
  listRead: Promise<ProjectsFolderList | null> | undefined;
  /** The folder's list as the first render shows it, when its read had arrived by then. */
  firstPreview: LibrarySnapshot | null;
}

export function useCanvasStore(options: CanvasStoreOptions = {}): CanvasStore {
  const ensureImportsRef = useRef(options.ensureImports ?? defaultEnsureImports);
  ensureImportsRef.current = options.ensureImports ?? defaultEnsureImports;

  const [{ model, persistence, listRead, firstPreview }] = useState<Workspace>(() => {
    const created = createWorkspaceModel(readStoredWorkspace(), { ensureImports: () => ensureImportsRef.current });
    // The folder's records are indexed for search as they are read: the merged library holds
    // copies of them, whose first search (often of a keystroke typed through the merge) would
    // otherwise read all of their code.
    const sync = createProjectSync({ onRead: indexAhead });
    const read = created.getState().canvases.length === 0 ? takeEarlyFolderRead() : undefined;
    // A list read that has arrived already is shown by the first render.
    const arrived = read?.settled()?.list;
    return {
      model: created,
      persistence: persistWorkspace(created, sync),
      listRead: read?.read,
      firstPreview: arrived ? sync.preview(arrived, () => created.getState()) : null,
    };
  });
  const state = useSyncExternalStore(model.subscribe, model.getState);

  // Start order: the list is painted first, from browser storage, else from the folder's list
  // read (the canvases without their code, shown until the merge), else from the merge itself;
  // only then is the project folder read in full and merged in (once per model: a development
  // remount does not read it again). Waited for from the commit that shows the list: its own
  // paint is the one waited for (an effect can run after that paint, and would wait for a later
  // frame, which can be long in coming).
  const [libraryMerged, setLibraryMerged] = useState(false);
  const [preview, setPreview] = useState<LibrarySnapshot | null>(firstPreview);
  useLayoutEffect(() => {
    let mounted = true;
    let stopWaiting = () => undefined as void;
    const merge = (paintedBefore: boolean) =>
      void persistence
        .mergeProjectFolder()
        .catch(() => {})
        .finally(() => {
          if (mounted) {
            setLibraryMerged(true);
            setPreview(null);
          }
          if (!paintedBefore) stopWaiting = afterNextPaint(markLibraryPainted);
        });
    if (firstPreview || model.getState().canvases.length > 0 || !listRead) {
      stopWaiting = afterNextPaint(() => {
        const hadList = firstPreview !== null || model.getState().canvases.length > 0;
        if (hadList) markLibraryPainted();
        merge(hadList);
      });
    } else {
      void listRead.then((list) => {
        if (!mounted) return;
        const shown = list && model.getState().canvases.length === 0 ? persistence.sync.preview(list, () => model.getState()) : null;
        if (!shown) return merge(false);
        setPreview(shown);
        stopWaiting = afterNextPaint(() => {
          markLibraryPainted();
          merge(true);
        });
      });
    }
    return () => {
      mounted = false;
      stopWaiting();
    };
  }, [model, persistence, listRead, firstPreview]);

  useEffect(() => listenForOpenFile(model), [model]);

  const operations = useMemo(() => {
    const { getState: _getState, subscribe: _subscribe, addFileCanvas: _addFileCanvas, applyFolderLibrary: _apply, ...rest } = model;
    return {
      ...rest,
      exportCanvas: (id: string) => exportCanvas(model, id),
      handleLoadClick: () => loadFromDialog(model),
      handleFileInputChange: (event: FileInputChangeLike) => openChosenFile(model, event),
    };
  }, [model]);

  return useMemo(
    () => ({
      // Until the merge, an empty library shows the folder's list (its operations find no such
      // canvas in the model and do nothing).
      ...(preview && state.canvases.length === 0 ? { canvases: preview.canvases, categories: preview.categories } : { canvases: state.canvases, categories: state.categories }),
      activeFile: state.activeFile,
      editCode: state.editCode,
      isEditing: state.isEditing,
      draftRestored: state.draftRestored,
      libraryMerged,
      ...operations,
    }),
    [state, preview, libraryMerged, operations],
  );
}
