/**
 * The workspace model as React sees it: one model per mounted page, read through
 * `useSyncExternalStore`, with its persistence and the shell's `open-file` road started once.
 * The state, the operations and the roads live in their own modules; this hook only binds them.
 */
import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import type { SharedCanvas } from '../library/canvasFile';
import type { CanvasRecord } from '../library/canvasRecord';
import type { Category } from '../library/categories';
import type { PackagingSettings } from '../packaging/packagingSettings';
import { createProjectSync } from '../library/projectFolderSync';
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
}

export function useCanvasStore(options: CanvasStoreOptions = {}): CanvasStore {
  const ensureImportsRef = useRef(options.ensureImports ?? defaultEnsureImports);
  ensureImportsRef.current = options.ensureImports ?? defaultEnsureImports;

  const [{ model, persistence }] = useState<Workspace>(() => {
    const created = createWorkspaceModel(readStoredWorkspace(), { ensureImports: () => ensureImportsRef.current });
    // The merge takes the folder read that the page started as it loaded, when there is one.
    return { model: created, persistence: persistWorkspace(created, createProjectSync({ firstRead: takeEarlyFolderRead() })) };
  });
  const state = useSyncExternalStore(model.subscribe, model.getState);

  // Start order: the list from browser storage is painted first, then the project folder is
  // merged in (once per model: a development remount does not read it again). With nothing in
  // browser storage, the list that counts as painted is the merged one.
  const [libraryMerged, setLibraryMerged] = useState(false);
  useEffect(() => {
    let mounted = true;
    let stopWaiting = () => undefined as void;
    const cancel = afterNextPaint(() => {
      const hadList = model.getState().canvases.length > 0;
      if (hadList) markLibraryPainted();
      void persistence
        .mergeProjectFolder()
        .catch(() => {})
        .finally(() => {
          if (mounted) setLibraryMerged(true);
          if (!hadList) stopWaiting = afterNextPaint(markLibraryPainted);
        });
    });
    return () => {
      mounted = false;
      cancel();
      stopWaiting();
    };
  }, [model, persistence]);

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
      canvases: state.canvases,
      categories: state.categories,
      activeFile: state.activeFile,
      editCode: state.editCode,
      isEditing: state.isEditing,
      draftRestored: state.draftRestored,
      libraryMerged,
      ...operations,
    }),
    [state, libraryMerged, operations],
  );
}
