/**
 * Keeps the project folder in step with the store's library: the start-up merge, then one
 * write pass at a time, coalesced to the latest library.
 *
 * A small journal in browser storage names the canvases whose latest state is not in the folder
 * yet (changed or deleted since their file was last written). The start-up merge lets those win
 * over the folder, so neither a failed write nor a change made while the folder was still being
 * read is lost, and a deleted canvas whose file survived does not come back.
 */
import type { CanvasRecord } from './canvasRecord';
import { mergeCategoriesByName, type Category } from './categories';
import { readStoredText, writeStoredText } from './browserStorage';
import { inSlices, pageTurn } from '../utils/inSlices';
import { settledWithin } from '../utils/settledWithin';
import {
  byCreationTime,
  categoriesById,
  loadProjectFolder,
  readFileContent,
  saveProjects,
  shellProjectFs,
  snapshotProjectFiles,
  type FileContent,
  type KnownFiles,
  type ProjectFs,
  type ProjectRecord,
  type ProjectsFolderList,
} from './projectFolder';

export const PROJECT_SYNC_JOURNAL_KEY = 'tovik_project_sync_v1';

export const PROJECT_SYNC_MESSAGES = {
  loadFailed: 'Failed to load projects from disk:',
  saveFailed: 'Failed to save projects to disk:',
} as const;

export interface LibrarySnapshot {
  canvases: CanvasRecord[];
  categories: Category[];
  activeId: string | null;
}

/** The longest the merge waits for what `onRead` makes of the folder's records. */
export const READ_TAKEN_WAIT_MS = 3000;

export interface ProjectSyncOptions {
  ops?: ProjectFs;
  /** The folder's file system compares names without regard to case. */
  foldsCase?: boolean;
  /**
   * Given the folder's records as the start-up read parses them, ahead of the merge; the merge
   * is handed over once the promise of the last call has settled, or after `READ_TAKEN_WAIT_MS`.
   */
  onRead?: (records: readonly ProjectRecord[]) => void | Promise<void>;
}

export interface ProjectSync {
  /** Records which canvases a list change touched (before it is stored anywhere). */
  noteChange(previous: readonly CanvasRecord[], next: readonly CanvasRecord[]): void;
  /** Asks for a write pass of this library; ignored until the start-up merge has ended. */
  requestPass(canvases: readonly CanvasRecord[], categories: readonly Category[]): void;
  /**
   * Reads the folder and merges it with the library that `current` gives at that moment;
   * `apply` receives the merged library at once (synchronously), when it differs.
   */
  start(current: () => LibrarySnapshot, apply: (merged: LibrarySnapshot) => void): Promise<void>;
  /**
   * The library the folder's list (read without code) would give, to show until the merge has
   * run; null when it holds no canvas. Its canvases have empty code: they are for the list only.
   */
  preview(list: ProjectsFolderList, current: () => LibrarySnapshot): LibrarySnapshot | null;
  /** Resolves when no pass runs or waits. */
  idle(): Promise<void>;
  /** True once the start-up merge has ended. */
  readonly passesAllowed: boolean;
}

interface Journal {
  dirty: Set<string>;
  deleted: Set<string>;
}

function readJournal(): Journal {
  const journal: Journal = { dirty: new Set(), deleted: new Set() };
  try {
    const parsed: unknown = JSON.parse(readStoredText(PROJECT_SYNC_JOURNAL_KEY) ?? 'null');
    if (typeof parsed !== 'object' || parsed === null) return journal;
    const { dirty, deleted } = parsed as { dirty?: unknown; deleted?: unknown };
    if (Array.isArray(dirty)) for (const id of dirty) if (typeof id === 'string') journal.dirty.add(id);
    if (Array.isArray(deleted)) for (const id of deleted) if (typeof id === 'string') journal.deleted.add(id);
  } catch {
    // An unreadable journal counts as empty.
  }
  return journal;
}

function carriedName(category: ProjectRecord['category']): string {
  return typeof category?.name === 'string' ? category.name.trim().toLowerCase() : '';
}

/**
 * A folder's record as the library holds it, its fields in their stored order, made in one
 * step: the first render of a library read from the folder makes one per canvas.
 */
function libraryRecord(record: ProjectRecord, categoryId: string | null): CanvasRecord {
  const { id, name, code, createdAt, updatedAt, source, packaging } = record;
  return { id, name, code, createdAt, updatedAt, source, packaging, categoryId };
}

export function createProjectSync(options: ProjectSyncOptions = {}): ProjectSync {
  const ops = options.ops ?? shellProjectFs;
  const journal = readJournal();
  let journalText = '';
  let allowed = false;
  let known: KnownFiles = new Map();
  const contents = new Map<string, FileContent>();
  let latest: { canvases: readonly CanvasRecord[]; categories: readonly Category[] } | null = null;
  let running: Promise<void> | null = null;
  let pending = false;
  /** Counts the library changes noted, so that work done ahead of the merge can tell it is stale. */
  let changesNoted = 0;

  function saveJournal(): void {
    const text = JSON.stringify({ dirty: [...journal.dirty], deleted: [...journal.deleted] });
    if (text === journalText) return;
    journalText = text;
    writeStoredText(PROJECT_SYNC_JOURNAL_KEY, text);
  }

  function noteChange(previous: readonly CanvasRecord[], next: readonly CanvasRecord[]): void {
    changesNoted++;
    const before = new Map(previous.map((record) => [record.id, record]));
    const after = new Set<string>();
    for (const record of next) {
      after.add(record.id);
      if (before.get(record.id) !== record) {
        journal.dirty.add(record.id);
        journal.deleted.delete(record.id);
      }
    }
    for (const id of before.keys()) {
      if (after.has(id)) continue;
      journal.dirty.delete(id);
      journal.deleted.add(id);
    }
    saveJournal();
  }

  function markAllDirty(canvases: readonly CanvasRecord[]): void {
    for (const record of canvases) journal.dirty.add(record.id);
    saveJournal();
  }

  async function runPasses(): Promise<void> {
    while (pending && latest) {
      pending = false;
      const { canvases, categories } = latest;
      try {
        const result = await saveProjects(canvases, known, categoriesById(categories), { ops, contents, foldsCase: options.foldsCase });
        known = result.known;
        for (const failure of result.failures) {
          console.error(PROJECT_SYNC_MESSAGES.saveFailed, failure.error);
          journal.dirty.add(failure.id);
        }
        // Only a record that has not changed again since this pass took it is in step now.
        const current = new Map((latest?.canvases ?? []).map((record) => [record.id, record]));
        const written = new Map(canvases.map((record) => [record.id, record]));
        for (const id of result.written) if (current.get(id) === written.get(id)) journal.dirty.delete(id);
        for (const id of result.removed) if (!current.has(id)) journal.deleted.delete(id);
        saveJournal();
      } catch (error) {
        console.error(PROJECT_SYNC_MESSAGES.saveFailed, error);
      }
    }
  }

  function requestPass(canvases: readonly CanvasRecord[], categories: readonly Category[]): void {
    latest = { canvases, categories };
    if (!allowed) return;
    pending = true;
    running ??= runPasses().finally(() => {
      running = null;
    });
  }

  async function start(current: () => LibrarySnapshot, apply: (merged: LibrarySnapshot) => void): Promise<void> {
    let loaded: Awaited<ReturnType<typeof loadProjectFolder>>;
    let readTaken: void | Promise<void> = undefined;
    const onRead = options.onRead && ((records: readonly ProjectRecord[]) => void (readTaken = options.onRead!(records)));
    try {
      loaded = await loadProjectFolder(ops, onRead);
    } catch (error) {
      console.error(PROJECT_SYNC_MESSAGES.loadFailed, error);
      // The folder's state is unknown: the library as shown is what the next start must keep.
      markAllDirty(current().canvases);
      known = new Map();
      allowed = true;
      return;
    }
    // What the files hold, so that the first pass writes only what differs: each file that
    // holds the library's record taken from it is known by that record, no text made. Needed by
    // the passes only, so it is learnt after the merged list has been handed over, in slices.
    const learnContents = (taken: ReadonlyMap<string, CanvasRecord>) =>
      inSlices(loaded.files, ([name, file]) => contents.set(name, readFileContent(file, taken.get(file.id))));

    if (loaded.records.length === 0) {
      const library = current();
      await learnContents(new Map());
      // An empty folder is filled from the library; until a canvas's file is written, the
      // library's copy is the only one.
      markAllDirty(library.canvases);
      known = new Map();
      // A pass's own temporary files must not be taken for a crash's leftovers.
      await loaded.leftoversRemoved;
      allowed = true;
      return;
    }

    // What the reader makes of the records (their search index entries) is done before the
    // merged list is handed over: over a large library its first render, often that of a
    // keystroke typed meanwhile, would otherwise do it in one long task. It only makes that
    // render quicker, so a reader that fails or does not finish does not hold the library back.
    await settledWithin(readTaken, READ_TAKEN_WAIT_MS);
    // The folder's side of the merge is worked out a step per task (over a large library each
    // step takes tens of milliseconds), the library's side in the task that hands the merged
    // list over, so that no change made meanwhile is lost; the folder's records are taken again
    // if the library's categories or deletions changed in between.
    const folderKnown = snapshotProjectFiles(loaded.records, loaded.folder);
    await pageTurn();
    const basis = { categories: current().categories, changes: changesNoted };
    let folderSide = folderLibrary(loaded.records, basis.categories);
    await pageTurn();
    const library = current();
    if (library.categories !== basis.categories || changesNoted !== basis.changes) folderSide = folderLibrary(loaded.records, library.categories);
    const { canvases: fromFolder, categories } = folderSide;

    // The library's own state of a canvas the folder does not hold yet wins.
    const held = new Map(library.canvases.map((record) => [record.id, record]));
    const canvases: CanvasRecord[] = [];
    const placed = new Set<string>();
    const taken = new Map<string, CanvasRecord>();
    for (const record of fromFolder) {
      const mine = journal.dirty.has(record.id) ? held.get(record.id) : undefined;
      canvases.push(mine ?? record);
      placed.add(record.id);
      if (!mine) taken.set(record.id, record);
    }
    for (const record of library.canvases) {
      if (journal.dirty.has(record.id) && !placed.has(record.id)) canvases.push(record);
    }

    known = folderKnown;
    const kept = new Set(canvases.map((record) => record.id));
    for (const id of journal.dirty) if (!kept.has(id)) journal.dirty.delete(id);
    for (const id of journal.deleted) if (!folderKnown.has(id)) journal.deleted.delete(id);
    saveJournal();
    const activeId = library.activeId ?? canvases[0]?.id ?? null;
    apply({ canvases: byCreationTime(canvases), categories, activeId });
    await learnContents(taken);
    await loaded.leftoversRemoved;
    allowed = true;
  }

  /**
   * The folder's records as the library takes them: carried categories merged by name in,
   * canvases deleted since their file was last written left out (their files go at the first
   * pass).
   */
  function folderLibrary(folderRecords: readonly ProjectRecord[], held: Category[]): { canvases: CanvasRecord[]; categories: Category[] } {
    const records = folderRecords.filter((record) => !journal.deleted.has(record.id));
    const merged = mergeCategoriesByName(
      held,
      records.map((record) => record.category),
    );
    const categories = merged.categories.length !== held.length ? merged.categories : held;
    const ids = new Set(categories.map((category) => category.id));
    // After the merge a record's categoryId alone says where it belongs; the carried category
    // and the file path stay out of the library.
    const canvases = records.map((record): CanvasRecord => {
      const carried = carriedName(record.category);
      const byName = carried !== '' ? merged.idByName.get(carried) : undefined;
      const categoryId = byName ?? (record.categoryId && ids.has(record.categoryId) ? record.categoryId : null);
      return libraryRecord(record, categoryId);
    });
    return { canvases, categories };
  }

  function preview(list: ProjectsFolderList, current: () => LibrarySnapshot): LibrarySnapshot | null {
    const library = folderLibrary(list.records, current().categories);
    return library.canvases.length > 0 ? { ...library, activeId: null } : null;
  }

  function idle(): Promise<void> {
    return (async () => {
      while (running) await running;
    })();
  }

  return {
    noteChange,
    requestPass,
    start,
    preview,
    idle,
    get passesAllowed() {
      return allowed;
    },
  };
}
