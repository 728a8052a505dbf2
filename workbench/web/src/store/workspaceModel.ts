/**
 * The workspace model: the one holder of the library in the page (canvases, active canvas,
 * editor text and draft note, categories) with every operation the workspace performs on them.
 * Framework-free: React reads it through `useSyncExternalStore` (`useCanvasStore`), persistence
 * and the opening roads subscribe to it and call its operations.
 *
 * Every operation reads the current state and commits its whole change at once, so listeners
 * see one change per operation and several calls in one event see each other's changes.
 */
import { detectCanvasKind } from '@quillo/common/canvasKind';
import { trackEvent } from '../analytics/analytics';
import {
  assignCanvasRecordCategory,
  createCanvasRecord,
  duplicateCanvasRecord,
  editSaveCanvasRecord,
  editSaveName,
  newCanvasName,
  nextActiveAfterDelete,
  renameCanvasRecord,
  sizeBucket,
  updateCanvasPackaging,
  type CanvasRecord,
} from '../library/canvasRecord';
import { portablePackaging, type SharedCanvas } from '../library/canvasFile';
import {
  createCategory,
  deleteCategoryFromList,
  findCategoryByName,
  recolorCategoryInList,
  renameCategoryInList,
  uncategorizeCanvases,
  type Category,
} from '../library/categories';
import type { PackagingSettings } from '../packaging/packagingSettings';
import type { FileText } from '../platform/platform';

export interface WorkspaceState {
  /** The library, in library order. */
  readonly canvases: CanvasRecord[];
  readonly categories: Category[];
  readonly activeId: string | null;
  /** The active canvas, or null when none is shown. */
  readonly activeFile: CanvasRecord | null;
  /** The editor's text. */
  readonly editCode: string;
  /** The editor is open. */
  readonly isEditing: boolean;
  /** The note that a draft was restored at start is due; every way that closes the editor ends it. */
  readonly draftRestored: boolean;
}

export interface WorkspaceChange {
  previous: WorkspaceState;
  next: WorkspaceState;
  /** The change takes over what the project folder holds already (nothing to journal). */
  fromFolder: boolean;
}

export interface WorkspaceOperations {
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
  /** The code a save of the editor's `text` stores: component code gets its missing imports. */
  codeToSave(text: string): string;

  // Library
  /** Makes the canvas active and closes the editor. */
  selectCanvas(id: string): void;
  /** A blank name changes nothing; no extension is added. */
  renameCanvas(id: string, name: string): void;
  /** Inserts a copy at the front and makes it active. */
  duplicateCanvas(id: string): void;
  deleteCanvas(id: string): void;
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

  // Adding from outside
  /** Adds the shared canvas as a new active canvas (editor closed) and returns it. */
  importSharedCanvas(shared: SharedCanvas): CanvasRecord;
  /** Adds a plain file's text as a new active canvas (editor closed). */
  addFileCanvas(file: FileText): CanvasRecord;
  /** Takes over the library merged with the project folder. */
  applyFolderLibrary(library: { canvases: CanvasRecord[]; categories: Category[]; activeId: string | null }): void;
}

export interface WorkspaceModel extends WorkspaceOperations {
  getState(): WorkspaceState;
  /** Calls `listener` after every change; returns the unsubscriber. */
  subscribe(listener: (change: WorkspaceChange) => void): () => void;
}

export interface WorkspaceModelOptions {
  /** Import completion for component code (read at each use, so a caller may swap it). */
  ensureImports: () => (code: string) => string;
}

export interface InitialWorkspace {
  canvases: CanvasRecord[];
  categories: Category[];
  /** A draft found at start: the editor opens on it with the note. */
  draft: string;
}

type Patch = Partial<Omit<WorkspaceState, 'activeFile'>>;

export function createWorkspaceModel(initial: InitialWorkspace, options: WorkspaceModelOptions): WorkspaceModel {
  const draftFound = initial.draft !== '';
  let state: WorkspaceState = {
    canvases: initial.canvases,
    categories: initial.categories,
    activeId: initial.canvases[0]?.id ?? null,
    activeFile: initial.canvases[0] ?? null,
    editCode: initial.draft,
    isEditing: draftFound,
    draftRestored: draftFound,
  };
  const listeners = new Set<(change: WorkspaceChange) => void>();

  function commit(patch: Patch, fromFolder = false): void {
    const previous = state;
    const next = { ...previous, ...patch };
    if (next.canvases !== previous.canvases || next.activeId !== previous.activeId) {
      next.activeFile = next.activeId === null ? null : (next.canvases.find((record) => record.id === next.activeId) ?? null);
    }
    state = next;
    for (const listener of [...listeners]) listener({ previous, next, fromFolder });
  }

  /** What every way of closing the editor changes, the draft note included. */
  const CLOSED_EDITOR = { isEditing: false, editCode: '', draftRestored: false } as const;

  const prepareCode = (code: string) => (detectCanvasKind(code) === 'html' ? code : options.ensureImports()(code));

  const find = (id: string) => state.canvases.find((record) => record.id === id);

  function replaceCanvas(id: string, change: (record: CanvasRecord) => CanvasRecord, extra: Patch = {}): boolean {
    const list = state.canvases;
    const index = list.findIndex((record) => record.id === id);
    if (index < 0) return false;
    const canvases = [...list];
    canvases[index] = change(list[index]);
    commit({ ...extra, canvases });
    return true;
  }

  /** Appends a record, makes it active and closes the editor. */
  function appendActive(record: CanvasRecord, extra: Patch = {}): CanvasRecord {
    const added = uniqueId(record, state.canvases);
    commit({ ...extra, canvases: [...state.canvases, added], activeId: added.id, ...CLOSED_EDITOR });
    return added;
  }

  const operations: WorkspaceOperations = {
    setEditCode: (text) => commit({ editCode: text }),

    startNewFile(text = '') {
      commit({ editCode: text, isEditing: true, activeId: null });
      trackEvent('canvas_paste_started', { has_initial_code: text !== '' });
    },

    cancelNewFile() {
      const list = state.canvases;
      commit({ ...CLOSED_EDITOR, activeId: state.activeId === null && list.length > 0 ? list[0].id : state.activeId });
    },

    saveNewFile(name, categoryId) {
      const text = state.editCode;
      if (text.trim() === '') return;
      const total = state.canvases.length + 1;
      appendActive(createCanvasRecord(newCanvasName(name), prepareCode(text), { source: 'paste', categoryId: categoryId || null }));
      trackEvent('canvas_saved', { source: 'paste', size: sizeBucket(text), total_canvases: total, categorized: Boolean(categoryId) });
    },

    startEditCanvas(id) {
      const record = find(id);
      if (!record) return;
      commit({ activeId: id, editCode: record.code, isEditing: true });
    },

    saveEditedCanvas(id, name, categoryId) {
      const text = state.editCode;
      if (text.trim() === '') return;
      const code = prepareCode(text);
      const closed = { activeId: id, ...CLOSED_EDITOR };
      const replaced = replaceCanvas(
        id,
        (record) => editSaveCanvasRecord(record, { code, name: editSaveName(record.name, name), categoryId: categoryId || null }),
        closed,
      );
      if (!replaced) commit(closed);
      trackEvent('canvas_saved', { source: 'edit', size: sizeBucket(text), total_canvases: state.canvases.length, categorized: Boolean(categoryId) });
    },

    dismissDraftRestored: () => commit({ draftRestored: false }),

    codeToSave: prepareCode,

    selectCanvas: (id) => commit({ activeId: id, ...CLOSED_EDITOR }),

    renameCanvas(id, name) {
      const trimmed = typeof name === 'string' ? name.trim() : '';
      if (trimmed === '' || !find(id)) return;
      replaceCanvas(id, (record) => renameCanvasRecord(record, trimmed));
      trackEvent('canvas_renamed');
    },

    duplicateCanvas(id) {
      const list = state.canvases;
      const record = find(id);
      if (!record) return;
      const copy = uniqueId(duplicateCanvasRecord(record), list);
      commit({ canvases: [copy, ...list], activeId: copy.id, ...CLOSED_EDITOR });
      trackEvent('canvas_duplicated', { total_canvases: list.length + 1 });
    },

    deleteCanvas(id) {
      const list = state.canvases;
      if (!find(id)) return;
      commit({ activeId: nextActiveAfterDelete(list, id), canvases: list.filter((record) => record.id !== id), ...CLOSED_EDITOR });
      trackEvent('canvas_deleted', { total_canvases: Math.max(0, list.length - 1) });
    },

    updatePackaging: (id, changes) => void replaceCanvas(id, (record) => updateCanvasPackaging(record, changes)),

    assignCanvasCategory: (id, categoryId) => void replaceCanvas(id, (record) => assignCanvasRecordCategory(record, categoryId || null)),

    addCategory(name, tint) {
      const category = createCategory(name, tint);
      commit({ categories: [...state.categories, category] });
      return category;
    },

    renameCategory: (id, name) => commit({ categories: renameCategoryInList(state.categories, id, name) }),

    recolorCategory: (id, tint) => commit({ categories: recolorCategoryInList(state.categories, id, tint) }),

    deleteCategory(id) {
      const categories = deleteCategoryFromList(state.categories, id);
      const list = state.canvases;
      commit(list.some((record) => record.categoryId === id) ? { categories, canvases: uncategorizeCanvases(list, id) } : { categories });
    },

    importSharedCanvas(shared) {
      let categoryId: string | null = null;
      let categories = state.categories;
      const sharedName = shared.category?.name;
      if (typeof sharedName === 'string' && sharedName.trim() !== '') {
        const known = findCategoryByName(categories, sharedName);
        if (known) {
          categoryId = known.id;
        } else {
          const created = createCategory(sharedName, shared.category?.tint ?? undefined);
          categories = [...categories, created];
          categoryId = created.id;
        }
      }
      const record = createCanvasRecord(shared.name, prepareCode(shared.code), {
        source: 'import',
        // The icon path names a file on the sender's machine.
        packaging: portablePackaging(shared.packaging, shared.name),
        categoryId,
      });
      // Categories first: the new canvas's file must carry its category's name.
      if (categories !== state.categories) commit({ categories });
      return appendActive(record);
    },

    addFileCanvas: (file) => appendActive(createCanvasRecord(file.name, prepareCode(file.code), { source: 'file' })),

    applyFolderLibrary(library) {
      commit(
        {
          canvases: library.canvases,
          categories: library.categories === state.categories ? state.categories : library.categories,
          activeId: library.activeId,
        },
        true,
      );
    },
  };

  return {
    ...operations,
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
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
