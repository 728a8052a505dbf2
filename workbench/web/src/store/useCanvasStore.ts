/**
 * The workspace store: the one holder of the library in the page (canvases, active canvas,
 * editor text and draft, categories) with every operation the workspace performs on them. It
 * keeps browser storage and the project folder in step and opens files from three roads: the
 * shell's `open-file` event, the Load dialog and a dropped file.
 *
 * Operations read the latest lists from refs, never from a render's closure, so asynchronous
 * handlers and several calls in one event all see each other's changes.
 */
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { detectCanvasKind } from '@quillo/common/canvasKind';
import { listen } from '@quillo/common/pageApi/index';
import { trackEvent } from '../analytics/analytics';
import {
  assignCanvasRecordCategory,
  createCanvasRecord,
  duplicateCanvasRecord,
  editSaveCanvasRecord,
  editSaveName,
  findEqualCanvas,
  newCanvasName,
  nextActiveAfterDelete,
  renameCanvasRecord,
  sizeBucket,
  updateCanvasPackaging,
  type CanvasRecord,
} from '../library/canvasRecord';
import { clearEditorDraft, loadCanvasList, loadEditorDraft, saveCanvasList, saveEditorDraft } from '../library/canvasStorage';
import {
  createCategory,
  deleteCategoryFromList,
  findCategoryByName,
  loadCategories,
  recolorCategoryInList,
  renameCategoryInList,
  saveCategories,
  uncategorizeCanvases,
  type Category,
} from '../library/categories';
import { createProjectSync, type ProjectSync } from '../library/projectFolderSync';
import type { PackagingSettings } from '../packaging/packagingSettings';
import { readBrowserFile, readCanvasFile, saveTextFile, showOpenCanvasDialog, type FileText } from '../platform/platform';
import { isCanvasFileName, parseShareFile, portablePackaging, type SharedCanvas } from '../sharing/shareFile';
import { ensureImports as defaultEnsureImports } from '../utils/ensureImports';

export interface CanvasStoreOptions {
  /** Import completion for component code; the page shell passes the real one. */
  ensureImports?: (code: string) => string;
}

/** What the dropped-file road needs of a change event: its target's files and a resettable value. */
export interface FileInputChangeLike {
  target: { files?: ArrayLike<File> | null; value?: string } | null;
}

export interface CanvasStore {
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
  /** The notice that a draft was restored at start is due. */
  draftRestored: boolean;

  // Editor
  setEditCode(text: string): void;
  /** Opens the editor with `text` (default empty) and no canvas active. */
  startNewFile(text?: string): void;
  cancelNewFile(): void;
  /** Adds the editor's text as a new active canvas; does nothing while the text is blank. */
  saveNewFile(name: string, categoryId?: string | null): void;
  /** Makes the canvas active and opens the editor on its code. */
  startEditCanvas(id: string): void;
  /** Stores the editor's text into the canvas; does nothing while the text is blank. */
  saveEditedCanvas(id: string, name: string, categoryId?: string | null): void;
  dismissDraftRestored(): void;

  // Library
  /** Makes the canvas active and closes the editor. */
  selectCanvas(id: string): void;
  /** A blank name changes nothing; no extension is added. */
  renameCanvas(id: string, name: string): void;
  /** Inserts a copy at the front and makes it active. */
  duplicateCanvas(id: string): void;
  deleteCanvas(id: string): void;
  /** Saves the canvas's code through the save dialog; true when a file was written. */
  exportCanvas(id: string): Promise<boolean>;
  /** Lays the given fields over the canvas's packaging settings. */
  updatePackaging(id: string, changes: Partial<PackagingSettings>): void;
  /** An empty or null id leaves the canvas uncategorised. */
  assignCanvasCategory(id: string, categoryId: string | null): void;

  // Categories
  /** Appends a new category (tint "blush" by default) and returns it. */
  addCategory(name: string, tint?: string): Category;
  renameCategory(id: string, name: string): void;
  recolorCategory(id: string, tint: string): void;
  /** Removes the category; its canvases become uncategorised. */
  deleteCategory(id: string): void;

  // Opening and importing
  /** The Load road: the open dialog, then the chosen file as a new canvas or an import. */
  handleLoadClick(): Promise<void>;
  /** The dropped-file road: the first file of the event's target; the target's value is reset. */
  handleFileInputChange(event: FileInputChangeLike): Promise<void>;
  /** Adds the shared canvas as a new active canvas (editor closed) and returns it. */
  importSharedCanvas(shared: SharedCanvas): CanvasRecord;
}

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

export const STORE_MESSAGES = {
  openFromArgumentFailed: 'Failed to open file from argument:',
  openFailed: 'Failed to open file:',
  exportFailed: 'Failed to export canvas:',
} as const;

/** The shell's event carrying a path the workbench was asked to open. */
export const OPEN_FILE_EVENT = 'open-file';

interface InitialState {
  canvases: CanvasRecord[];
  categories: Category[];
  activeId: string | null;
  editCode: string;
  draftFound: boolean;
}

function readInitialState(): InitialState {
  const canvases = loadCanvasList();
  const draft = loadEditorDraft();
  return {
    canvases,
    categories: loadCategories(),
    activeId: canvases[0]?.id ?? null,
    editCode: draft,
    draftFound: draft !== '',
  };
}

export function useCanvasStore(options: CanvasStoreOptions = {}): CanvasStore {
  const [initial] = useState(readInitialState);
  const [canvases, setCanvasState] = useState<CanvasRecord[]>(initial.canvases);
  const [categories, setCategoryState] = useState<Category[]>(initial.categories);
  const [activeId, setActiveState] = useState<string | null>(initial.activeId);
  const [editCode, setEditCodeState] = useState(initial.editCode);
  const [isEditing, setIsEditing] = useState(initial.draftFound);
  const [draftRestored, setDraftRestored] = useState(initial.draftFound);

  const canvasesRef = useRef(canvases);
  const categoriesRef = useRef(categories);
  const activeIdRef = useRef(activeId);
  const editCodeRef = useRef(editCode);
  const ensureImportsRef = useRef(options.ensureImports ?? defaultEnsureImports);
  ensureImportsRef.current = options.ensureImports ?? defaultEnsureImports;

  const syncRef = useRef<ProjectSync | null>(null);
  syncRef.current ??= createProjectSync();

  const setCanvases = useCallback((next: CanvasRecord[], journal = true) => {
    const previous = canvasesRef.current;
    if (next === previous) return;
    canvasesRef.current = next;
    if (journal) syncRef.current!.noteChange(previous, next);
    setCanvasState(next);
  }, []);
  const setCategories = useCallback((next: Category[]) => {
    categoriesRef.current = next;
    setCategoryState(next);
  }, []);
  const setActive = useCallback((id: string | null) => {
    activeIdRef.current = id;
    setActiveState(id);
  }, []);
  const setEditCode = useCallback((text: string) => {
    editCodeRef.current = text;
    setEditCodeState(text);
  }, []);
  const closeEditor = useCallback(() => {
    setIsEditing(false);
    setEditCode('');
    setDraftRestored(false);
  }, [setEditCode]);

  const prepareCode = useCallback((code: string) => (detectCanvasKind(code) === 'html' ? code : ensureImportsRef.current(code)), []);

  const replaceCanvas = useCallback(
    (id: string, change: (record: CanvasRecord) => CanvasRecord) => {
      const list = canvasesRef.current;
      const index = list.findIndex((record) => record.id === id);
      if (index < 0) return;
      const next = [...list];
      next[index] = change(list[index]);
      setCanvases(next);
    },
    [setCanvases],
  );

  /** Appends a record, makes it active and closes the editor. */
  const appendActive = useCallback(
    (record: CanvasRecord) => {
      setCanvases([...canvasesRef.current, uniqueId(record, canvasesRef.current)]);
      setActive(canvasesRef.current[canvasesRef.current.length - 1].id);
      closeEditor();
    },
    [closeEditor, setActive, setCanvases],
  );

  // Editor

  const startNewFile = useCallback(
    (text = '') => {
      setEditCode(text);
      setIsEditing(true);
      setActive(null);
      trackEvent('canvas_paste_started', { has_initial_code: text !== '' });
    },
    [setActive, setEditCode],
  );

  const cancelNewFile = useCallback(() => {
    closeEditor();
    const list = canvasesRef.current;
    if (list.length > 0 && activeIdRef.current === null) setActive(list[0].id);
  }, [closeEditor, setActive]);

  const saveNewFile = useCallback(
    (name: string, categoryId?: string | null) => {
      const text = editCodeRef.current;
      if (text.trim() === '') return;
      const total = canvasesRef.current.length + 1;
      const record = createCanvasRecord(newCanvasName(name), prepareCode(text), { source: 'paste', categoryId: categoryId || null });
      appendActive(record);
      trackEvent('canvas_saved', { source: 'paste', size: sizeBucket(text), total_canvases: total, categorized: Boolean(categoryId) });
    },
    [appendActive, prepareCode],
  );

  const startEditCanvas = useCallback(
    (id: string) => {
      const record = canvasesRef.current.find((canvas) => canvas.id === id);
      if (!record) return;
      setActive(id);
      setEditCode(record.code);
      setIsEditing(true);
    },
    [setActive, setEditCode],
  );

  const saveEditedCanvas = useCallback(
    (id: string, name: string, categoryId?: string | null) => {
      const text = editCodeRef.current;
      if (text.trim() === '') return;
      const code = prepareCode(text);
      replaceCanvas(id, (record) => editSaveCanvasRecord(record, { code, name: editSaveName(record.name, name), categoryId: categoryId || null }));
      setActive(id);
      closeEditor();
      trackEvent('canvas_saved', {
        source: 'edit',
        size: sizeBucket(text),
        total_canvases: canvasesRef.current.length,
        categorized: Boolean(categoryId),
      });
    },
    [closeEditor, prepareCode, replaceCanvas, setActive],
  );

  const dismissDraftRestored = useCallback(() => setDraftRestored(false), []);

  // Library

  const selectCanvas = useCallback(
    (id: string) => {
      setActive(id);
      setIsEditing(false);
    },
    [setActive],
  );

  const renameCanvas = useCallback(
    (id: string, name: string) => {
      const trimmed = typeof name === 'string' ? name.trim() : '';
      if (trimmed === '' || !canvasesRef.current.some((record) => record.id === id)) return;
      replaceCanvas(id, (record) => renameCanvasRecord(record, trimmed));
      trackEvent('canvas_renamed');
    },
    [replaceCanvas],
  );

  const duplicateCanvas = useCallback(
    (id: string) => {
      const list = canvasesRef.current;
      const record = list.find((canvas) => canvas.id === id);
      if (!record) return;
      const copy = uniqueId(duplicateCanvasRecord(record), list);
      setCanvases([copy, ...list]);
      setActive(copy.id);
      setIsEditing(false);
      trackEvent('canvas_duplicated', { total_canvases: list.length + 1 });
    },
    [setActive, setCanvases],
  );

  const deleteCanvas = useCallback(
    (id: string) => {
      const list = canvasesRef.current;
      if (!list.some((record) => record.id === id)) return;
      setActive(nextActiveAfterDelete(list, id));
      setCanvases(list.filter((record) => record.id !== id));
      setIsEditing(false);
      trackEvent('canvas_deleted', { total_canvases: Math.max(0, list.length - 1) });
    },
    [setActive, setCanvases],
  );

  const exportCanvas = useCallback(async (id: string) => {
    const record = canvasesRef.current.find((canvas) => canvas.id === id);
    if (!record) return false;
    try {
      const written = await saveTextFile(record.name, record.code);
      if (written === null) return false;
      trackEvent('canvas_exported', { size: sizeBucket(record.code) });
      return true;
    } catch (error) {
      console.error(STORE_MESSAGES.exportFailed, error);
      return false;
    }
  }, []);

  const updatePackaging = useCallback(
    (id: string, changes: Partial<PackagingSettings>) => replaceCanvas(id, (record) => updateCanvasPackaging(record, changes)),
    [replaceCanvas],
  );

  const assignCanvasCategory = useCallback(
    (id: string, categoryId: string | null) => replaceCanvas(id, (record) => assignCanvasRecordCategory(record, categoryId || null)),
    [replaceCanvas],
  );

  // Categories

  const addCategory = useCallback(
    (name: string, tint?: string) => {
      const category = createCategory(name, tint);
      setCategories([...categoriesRef.current, category]);
      return category;
    },
    [setCategories],
  );

  const renameCategory = useCallback(
    (id: string, name: string) => setCategories(renameCategoryInList(categoriesRef.current, id, name)),
    [setCategories],
  );

  const recolorCategory = useCallback(
    (id: string, tint: string) => setCategories(recolorCategoryInList(categoriesRef.current, id, tint)),
    [setCategories],
  );

  const deleteCategory = useCallback(
    (id: string) => {
      setCategories(deleteCategoryFromList(categoriesRef.current, id));
      const list = canvasesRef.current;
      if (list.some((record) => record.categoryId === id)) setCanvases(uncategorizeCanvases(list, id));
    },
    [setCanvases, setCategories],
  );

  // Opening and importing

  const importSharedCanvas = useCallback(
    (shared: SharedCanvas) => {
      let categoryId: string | null = null;
      const sharedName = shared.category?.name;
      if (typeof sharedName === 'string' && sharedName.trim() !== '') {
        const known = findCategoryByName(categoriesRef.current, sharedName);
        if (known) {
          categoryId = known.id;
        } else {
          const created = createCategory(sharedName, shared.category?.tint ?? undefined);
          setCategories([...categoriesRef.current, created]);
          categoryId = created.id;
        }
      }
      const record = uniqueId(
        createCanvasRecord(shared.name, prepareCode(shared.code), {
          source: 'import',
          // The icon path names a file on the sender's machine.
          packaging: portablePackaging(shared.packaging, shared.name),
          categoryId,
        }),
        canvasesRef.current,
      );
      appendActive(record);
      return record;
    },
    [appendActive, prepareCode, setCategories],
  );

  const addFileCanvas = useCallback(
    (file: FileText) => appendActive(createCanvasRecord(file.name, prepareCode(file.code), { source: 'file' })),
    [appendActive, prepareCode],
  );

  /** Opens a file's text as a canvas or an import; returns the `canvas_loaded` source. */
  const openFileText = useCallback(
    (testedName: string, file: FileText, sources: { share: string; plain: string }, dedupe: boolean): string => {
      if (!isCanvasFileName(testedName)) {
        addFileCanvas(file);
        return sources.plain;
      }
      const shared = parseShareFile(file.code);
      if (dedupe) {
        const equal = findEqualCanvas(canvasesRef.current, shared.name, shared.code);
        if (equal) {
          setActive(equal.id);
          setIsEditing(false);
          return LOAD_SOURCES.openFileDeduped;
        }
      }
      importSharedCanvas(shared);
      return sources.share;
    },
    [addFileCanvas, importSharedCanvas, setActive],
  );

  const handleLoadClick = useCallback(async () => {
    try {
      const path = await showOpenCanvasDialog();
      if (path === null) return;
      const file = await readCanvasFile(path);
      const source = openFileText(path, file, { share: LOAD_SOURCES.dialogShare, plain: LOAD_SOURCES.dialog }, false);
      trackEvent('canvas_loaded', { source, size: sizeBucket(file.code) });
    } catch (error) {
      console.error(STORE_MESSAGES.openFailed, error);
    }
  }, [openFileText]);

  const handleFileInputChange = useCallback(
    async (event: FileInputChangeLike) => {
      const target = event?.target ?? null;
      const file = target?.files?.[0];
      if (!file) return;
      const reading = readBrowserFile(file);
      // Reset so that giving the same file again fires a new change.
      if (target && 'value' in target) target.value = '';
      try {
        const read = await reading;
        const source = openFileText(file.name, read, { share: LOAD_SOURCES.dropShare, plain: LOAD_SOURCES.drop }, false);
        trackEvent('canvas_loaded', { source, size: sizeBucket(read.code) });
      } catch (error) {
        console.error(STORE_MESSAGES.openFailed, error);
      }
    },
    [openFileText],
  );

  const openFileFromArgument = useCallback(
    async (path: unknown) => {
      try {
        if (typeof path !== 'string' || path === '') throw new Error('the open-file event carried no path');
        const file = await readCanvasFile(path);
        const source = openFileText(path, file, { share: LOAD_SOURCES.openFileShare, plain: LOAD_SOURCES.openFile }, true);
        trackEvent('canvas_loaded', { source, size: sizeBucket(file.code) });
      } catch (error) {
        console.error(STORE_MESSAGES.openFromArgumentFailed, error);
      }
    },
    [openFileText],
  );

  // Persistence

  useEffect(() => {
    try {
      saveCanvasList(canvases);
    } catch {
      // Browser storage full or unavailable: the project folder still gets the change.
    }
    syncRef.current!.requestPass(canvases, categoriesRef.current);
  }, [canvases]);

  useEffect(() => {
    saveCategories(categories);
    // Category names and tints are written into the canvas files.
    syncRef.current!.requestPass(canvasesRef.current, categories);
  }, [categories]);

  useEffect(() => {
    if (isEditing) saveEditorDraft(editCode);
    else clearEditorDraft();
  }, [editCode, isEditing]);

  // Start: the project folder once per store (a remount in development does not read it
  // again), then the shell's open-file events for the page's lifetime.
  const startedRef = useRef(false);
  useEffect(() => {
    if (!startedRef.current) {
      startedRef.current = true;
      const sync = syncRef.current!;
      void sync
        .start(
          () => ({ canvases: canvasesRef.current, categories: categoriesRef.current, activeId: activeIdRef.current }),
          (merged) => {
            if (merged.categories !== categoriesRef.current) setCategories(merged.categories);
            // The folder's state is what the files hold already: nothing to journal.
            setCanvases(merged.canvases, false);
            setActive(merged.activeId);
          },
        )
        .then(() => {
          // The first pass: writes what the folder lacks, renames and removes the rest.
          sync.requestPass(canvasesRef.current, categoriesRef.current);
        });
    }
  }, [setActive, setCanvases, setCategories]);

  const openFileRef = useRef(openFileFromArgument);
  openFileRef.current = openFileFromArgument;
  useEffect(() => {
    let unlisten: (() => void) | null = null;
    let unmounted = false;
    listen<unknown>(OPEN_FILE_EVENT, (event) => void openFileRef.current(event.payload)).then(
      (stop) => {
        if (unmounted) stop();
        else unlisten = stop;
      },
      () => {
        // Outside the desktop shell there is no open-file event.
      },
    );
    return () => {
      unmounted = true;
      unlisten?.();
    };
  }, []);

  const activeFile = useMemo(() => canvases.find((record) => record.id === activeId) ?? null, [activeId, canvases]);

  return {
    canvases,
    categories,
    activeFile,
    editCode,
    isEditing,
    draftRestored,
    setEditCode,
    startNewFile,
    cancelNewFile,
    saveNewFile,
    startEditCanvas,
    saveEditedCanvas,
    dismissDraftRestored,
    selectCanvas,
    renameCanvas,
    duplicateCanvas,
    deleteCanvas,
    exportCanvas,
    updatePackaging,
    assignCanvasCategory,
    addCategory,
    renameCategory,
    recolorCategory,
    deleteCategory,
    handleLoadClick,
    handleFileInputChange,
    importSharedCanvas,
  };
}

/**
 * Ids are creation times in milliseconds, so two canvases made in one millisecond (an import
 * right after a save) would share one; a later free millisecond keeps them apart.
 */
function uniqueId(record: CanvasRecord, list: readonly CanvasRecord[]): CanvasRecord {
  const taken = new Set(list.map((canvas) => canvas.id));
  if (!taken.has(record.id)) return record;
  let ms = Number(record.id);
  if (!Number.isFinite(ms)) ms = Date.now();
  let id = String(ms);
  while (taken.has(id)) id = String(++ms);
  return { ...record, id };
}
