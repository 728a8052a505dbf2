/**
 * Keeps the workspace model in browser storage and the project folder: the list, the
 * categories and the editor draft are written on every change; the project folder is merged in
 * once at start and then kept in step by write passes (`projectFolderSync`).
 */
import { clearEditorDraft, loadCanvasList, loadEditorDraft, saveCanvasList, saveEditorDraft } from '../library/canvasStorage';
import { loadCategories, saveCategories } from '../library/categories';
import { createProjectSync, type ProjectSync } from '../library/projectFolderSync';
import { afterNextPaint } from '../startup/startOrder';
import type { InitialWorkspace, WorkspaceChange, WorkspaceModel, WorkspaceState } from './workspaceModel';

/** The workspace as browser storage holds it; never fails. */
export function readStoredWorkspace(): InitialWorkspace {
  return { canvases: loadCanvasList(), categories: loadCategories(), draft: loadEditorDraft() };
}

export interface WorkspacePersistence {
  readonly sync: ProjectSync;
  /** Reads the project folder and merges it in; then write passes follow every change. */
  mergeProjectFolder(): Promise<void>;
  stop(): void;
}

function saveList(state: WorkspaceState): void {
  try {
    saveCanvasList(state.canvases);
  } catch {
    // Browser storage full or unavailable: the project folder still gets the change.
  }
}

function saveDraft(state: WorkspaceState): void {
  if (state.isEditing) saveEditorDraft(state.editCode);
  else clearEditorDraft();
}

/**
 * Writes the model's state back at once (a list read with set-aside elements is stored in its
 * readable form, the default categories are stored) and after each change.
 */
export function persistWorkspace(model: WorkspaceModel, sync: ProjectSync = createProjectSync()): WorkspacePersistence {
  const first = model.getState();
  saveList(first);
  saveCategories(first.categories);
  saveDraft(first);
  sync.requestPass(first.canvases, first.categories);

  // The list taken over from the folder is stored once the page has shown it: the files hold
  // it already, and a big list takes a while to write.
  let cancelDeferredSave: (() => void) | null = null;
  const cancelDeferred = () => {
    cancelDeferredSave?.();
    cancelDeferredSave = null;
  };

  const onChange = ({ previous, next, fromFolder }: WorkspaceChange) => {
    if (next.canvases !== previous.canvases) {
      cancelDeferred();
      if (fromFolder) {
        // The folder's state is what the files hold already: nothing to journal.
        cancelDeferredSave = afterNextPaint(() => {
          cancelDeferredSave = null;
          saveList(model.getState());
        });
      } else {
        sync.noteChange(previous.canvases, next.canvases);
        saveList(next);
      }
    }
    if (next.categories !== previous.categories) saveCategories(next.categories);
    // Category names and tints are written into the canvas files.
    if (next.canvases !== previous.canvases || next.categories !== previous.categories) sync.requestPass(next.canvases, next.categories);
    if (next.editCode !== previous.editCode || next.isEditing !== previous.isEditing) saveDraft(next);
  };
  const unsubscribe = model.subscribe(onChange);
  const stop = () => {
    unsubscribe();
    cancelDeferred();
  };

  let merging: Promise<void> | null = null;
  return {
    sync,
    mergeProjectFolder() {
      merging ??= sync
        .start(
          () => {
            const { canvases, categories, activeId } = model.getState();
            return { canvases, categories, activeId };
          },
          (merged) => model.applyFolderLibrary(merged),
        )
        .then(() => {
          // The first pass: writes what the folder lacks, renames and removes the rest.
          const { canvases, categories } = model.getState();
          sync.requestPass(canvases, categories);
        });
      return merging;
    },
    stop,
  };
}
