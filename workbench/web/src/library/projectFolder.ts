/**
 * The library as files: one canvas file per canvas in "ZOQ Apps Projects" in the user's
 * Documents folder. File names, reading the folders and the write pass; the file format itself
 * is `canvasFile.ts`.
 *
 * Writes go to a temporary file in the same folder that is then renamed over the target, so a
 * crash leaves either the old or the new file, never half of one. A file whose content would
 * not change (apart from `sharedAt`) is not written again, so a pass costs the changed canvases.
 */
import { fs, path as shellPath, type DirEntry, type FsOptions, type TextFileEntry } from '@quillo/common/pageApi/index';
import { pacer, pageTurn } from '../utils/inSlices';
import type { CanvasRecord } from './canvasRecord';
import type { Category } from './categories';
import { LIST_READ_ARGS, type StartedListRead } from '../startup/listReadScript';
import {
  CANVAS_FILE_EXTENSIONS,
  CANVAS_FILE_SCHEMA,
  SHARE_FILE_EXTENSION,
  carriedCategory,
  comparableFields,
  fieldsHoldRecord,
  isCanvasFileName,
  readProjectFile,
  serializeProjectFile,
  type CarriedCategory,
  type ProjectRecord,
} from './canvasFile';

export { CANVAS_FILE_SCHEMA, SHARE_FILE_EXTENSION, isCanvasFileName };
export type { CarriedCategory, ProjectRecord };

export const PROJECTS_FOLDER_NAME = 'ZOQ Apps Projects';
export const LEGACY_PROJECTS_FOLDER_NAME = 'Quillo Desk Projects';

/** The file-system calls this module makes; tests and callers may pass a substitute. */
export interface ProjectFs {
  documentDir(): Promise<string>;
  join(...parts: string[]): Promise<string>;
  readDir(path: string): Promise<Pick<DirEntry, 'name'>[]>;
  /**
   * The canvas files directly in a folder, read in one call; see `fs.readTextFiles` (with
   * `names`, only those files; with `omitFields`, JSON objects come without those top-level keys).
   */
  readTextFiles(path: string, extensions: string[], maxBytes: number, options?: FsOptions & { names?: string[]; omitFields?: string[] }): Promise<TextFileEntry[]>;
  writeTextFile(path: string, contents: string): Promise<unknown>;
  rename(from: string, to: string): Promise<unknown>;
  remove(path: string): Promise<unknown>;
  mkdir(path: string, options: { recursive: boolean }): Promise<unknown>;
  exists(path: string): Promise<boolean>;
}

export const shellProjectFs: ProjectFs = {
  documentDir: () => shellPath.documentDir(),
  join: (...parts) => shellPath.join(...parts),
  readDir: (p) => fs.readDir(p),
  readTextFiles: (p, extensions, maxBytes, options) => fs.readTextFiles(p, extensions, maxBytes, options),
  writeTextFile: (p, contents) => fs.writeTextFile(p, contents),
  rename: (from, to) => fs.rename(from, to),
  remove: (p) => fs.remove(p),
  mkdir: (p, options) => fs.mkdir(p, options),
  exists: (p) => fs.exists(p),
};

/** `record id -> file name` in the projects folder, as last written (or found at load). */
export type KnownFiles = Map<string, string>;

// Folder paths

export async function projectsFolder(ops: ProjectFs = shellProjectFs): Promise<string> {
  return ops.join(await ops.documentDir(), PROJECTS_FOLDER_NAME);
}

export async function ensureProjectsFolder(ops: ProjectFs = shellProjectFs): Promise<string> {
  const folder = await projectsFolder(ops);
  if (!(await ops.exists(folder))) await ops.mkdir(folder, { recursive: true });
  return folder;
}

export async function legacyProjectsFolder(ops: ProjectFs = shellProjectFs): Promise<string> {
  return ops.join(await ops.documentDir(), LEGACY_PROJECTS_FOLDER_NAME);
}

/** A path in `folder`, joined the way the folder's own path is written. */
export function entryPath(folder: string, name: string): string {
  const separator = folder.includes('\\') && !folder.includes('/') ? '\\' : '/';
  return folder.endsWith(separator) ? folder + name : folder + separator + name;
}

// File names

const UNSAFE_FILE_CHARACTERS = /[<>:/\\|?*"\u0000-\u001f]/g;
// Room for " (n)", the extension and the temporary file's decoration under the usual
// 255-byte limit of a file name.
const MAX_STEM_BYTES = 200;

function capUtf8(text: string, maxBytes: number): string {
  // No code unit takes more than three bytes.
  if (text.length * 3 <= maxBytes) return text;
  const encoder = new TextEncoder();
  if (encoder.encode(text).length <= maxBytes) return text;
  let out = '';
  let bytes = 0;
  for (const character of text) {
    const size = encoder.encode(character).length;
    if (bytes + size > maxBytes) break;
    out += character;
    bytes += size;
  }
  return out;
}

/** A stem that is a safe file name on every system the files may travel to. */
export function sanitizeFileStem(name: string | null | undefined): string {
  let stem = typeof name === 'string' ? name : 'project';
  stem = stem.replace(/\.[^.]+$/, '');
  stem = stem.replace(UNSAFE_FILE_CHARACTERS, '_');
  stem = stem.replace(/[. ]+$/, '').trim();
  stem = capUtf8(stem, MAX_STEM_BYTES).replace(/[. ]+$/, '').trim();
  return stem === '' ? 'project' : stem;
}

// The stems of the names seen: every write pass names every canvas of the library again.
const stems = new Map<string, string>();
const MAX_STEMS = 100_000;

function stemOf(name: string): string {
  let stem = stems.get(name);
  if (stem === undefined) {
    stem = sanitizeFileStem(name);
    if (stems.size >= MAX_STEMS) stems.clear();
    stems.set(name, stem);
  }
  return stem;
}

/**
 * File names in library order; names are unique without regard to case. `pace` is awaited
 * after each record: a pass over a large library gives the page its turns.
 */
export async function projectFileNames(
  records: readonly Pick<CanvasRecord, 'id' | 'name'>[],
  pace: () => Promise<void> = async () => {},
): Promise<Map<string, string>> {
  const names = new Map<string, string>();
  const taken = new Set<string>();
  for (const record of records) {
    const stem = typeof record.name === 'string' ? stemOf(record.name) : sanitizeFileStem(record.name);
    let candidate = stem + SHARE_FILE_EXTENSION;
    for (let n = 2; taken.has(candidate.toLowerCase()); n++) candidate = `${stem} (${n})${SHARE_FILE_EXTENSION}`;
    taken.add(candidate.toLowerCase());
    names.set(record.id, candidate);
    await pace();
  }
  return names;
}

// File content

export function categoriesById(categories: readonly Category[]): Map<string, Category> {
  const byId = new Map<string, Category>();
  for (const category of categories) if (!byId.has(category.id)) byId.set(category.id, category);
  return byId;
}

export function projectFileCategory(
  record: Pick<CanvasRecord, 'categoryId'>,
  byId: ReadonlyMap<string, Pick<Category, 'name' | 'tint'>>,
): { name: string; tint: string } | null {
  const category = record.categoryId ? byId.get(record.categoryId) : undefined;
  return category ? { name: category.name, tint: category.tint } : null;
}

// Reading

export interface ReadFolderOptions {
  ops?: ProjectFs;
  /** Collects, by file name, the id and the parsed fields of every file read. */
  files?: Map<string, ReadFile>;
  /**
   * Records already in the map that a copy of the same id read now may replace when it is
   * newer; others (those of an earlier folder) always win.
   */
  replaceable?: Set<string>;
  /** Given the records of each batch of files as it is read (a copy that lost to another included). */
  onRead?: (records: readonly ProjectRecord[]) => void;
}

/** A canvas file as read: the id of its record and the fields its text parsed into. */
export interface ReadFile {
  id: string;
  fields: Record<string, unknown>;
}

const TEMP_FILE = /^\..+\.zoqapp\.[a-z0-9]+\.tmp$/;

/** A canvas file above this size is not read: no canvas comes near it, a device or a mistake would. */
export const MAX_PROJECT_FILE_BYTES = 64 * 1024 * 1024;

export const SKIPPED_FILE_MESSAGE = 'Skipped a file of the projects folder:';

/** The canvas files directly in `folder`, read in one call. */
function readCanvasFiles(ops: ProjectFs, folder: string): Promise<TextFileEntry[]> {
  return ops.readTextFiles(folder, [...CANVAS_FILE_EXTENSIONS], MAX_PROJECT_FILE_BYTES);
}

/**
 * Adds the canvas records of a folder's files to `map` (by id). A file that could not be read
 * (too large, not a regular file) is skipped with a console line naming it; a file that is not
 * a canvas file is skipped silently.
 */
function addFolderRecords(
  folder: string,
  entries: readonly TextFileEntry[],
  map: Map<string, ProjectRecord>,
  options: ReadFolderOptions & { codeLeftOut?: boolean },
): void {
  const read: ProjectRecord[] = [];
  for (const entry of entries) {
    const name = entry?.name;
    if (typeof name !== 'string' || !isCanvasFileName(name)) continue;
    const text = entry.text;
    if (typeof text !== 'string') {
      console.warn(SKIPPED_FILE_MESSAGE, entryPath(folder, name), entry.error ?? 'not read');
      continue;
    }
    let record: ProjectRecord;
    let fields: Record<string, unknown>;
    try {
      ({ record, fields } = readProjectFile(text, { codeLeftOut: options.codeLeftOut }));
    } catch {
      continue;
    }
    const held = map.get(record.id);
    // Of two copies of one canvas (a copied file) the newer one counts; equal times keep the first.
    if (held && !(options.replaceable?.has(record.id) && record.updatedAt > held.updatedAt)) continue;
    record._file = entryPath(folder, name);
    map.set(record.id, record);
    read.push(record);
    options.replaceable?.add(record.id);
    options.files?.set(name, { id: record.id, fields });
  }
  if (read.length > 0) options.onRead?.(read);
}

/**
 * Adds the folder's canvas records to `map` (by id), reading the whole folder in one call (see
 * `addFolderRecords` for the files skipped). Fails when the folder cannot be read: taking an
 * unreadable folder for an empty one would let a start lose track of it.
 */
export async function readProjectFolder(folder: string, map: Map<string, ProjectRecord>, options: ReadFolderOptions = {}): Promise<void> {
  addFolderRecords(folder, await readCanvasFiles(options.ops ?? shellProjectFs, folder), map, options);
}

/** Canvas files read per call: each answer, and the parse of its files, stays a short task of the page. */
export const FILES_PER_READ = 24;

/** The names in the projects folder, creating the folder when it is missing (the first start). */
async function listProjectsFolder(ops: ProjectFs): Promise<{ folder: string; existed: boolean; names: string[] }> {
  const folder = await projectsFolder(ops);
  const names = async () => (await ops.readDir(folder)).map((entry) => entry?.name).filter((name): name is string => typeof name === 'string');
  try {
    return { folder, existed: true, names: await names() };
  } catch (error) {
    // Asked only now: at every later start the folder exists, and the listing alone answers.
    if (await ops.exists(folder)) throw error;
    await ops.mkdir(folder, { recursive: true });
    return { folder, existed: false, names: await names() };
  }
}

/** Batches asked for ahead of the one being parsed, so the shell reads while the page parses. */
const READS_AHEAD = 2;

/**
 * Adds the records of the named canvas files of `folder` to `map`, read a few at a time;
 * fails when a read fails.
 */
async function readNamedFiles(ops: ProjectFs, folder: string, names: readonly string[], map: Map<string, ProjectRecord>, options: ReadFolderOptions): Promise<void> {
  const reads: Promise<TextFileEntry[]>[] = [];
  const ask = (from: number) => {
    if (from >= names.length) return;
    const batch = ops.readTextFiles(folder, [...CANVAS_FILE_EXTENSIONS], MAX_PROJECT_FILE_BYTES, { names: names.slice(from, from + FILES_PER_READ) });
    // Awaited in its turn; a failure meanwhile is not an unhandled one.
    batch.catch(() => undefined);
    reads.push(batch);
  };
  for (let ahead = 0; ahead <= READS_AHEAD; ahead++) ask(ahead * FILES_PER_READ);
  for (let index = 0; index < reads.length; index++) {
    const entries = await reads[index];
    // Answers reach the page ahead of its timers: a timer's turn between batches keeps the
    // page's own tasks (a frame's follow-up, a keystroke's) from waiting for the whole read.
    await new Promise((resolve) => setTimeout(resolve, 0));
    ask((index + READS_AHEAD + 1) * FILES_PER_READ);
    addFolderRecords(folder, entries, map, options);
  }
}

/** The projects folder's canvas files read without their code: what the library list shows. */
export interface ProjectsFolderList {
  folder: string;
  /** By creation time, each with empty code. */
  records: ProjectRecord[];
}

/**
 * Reads the projects folder's canvas files without their code, a small fraction of the full
 * read, so the list can be shown before the texts arrive. The files are parsed as soon as the
 * answer arrives, while the page may still be loading its own code. Creates nothing: a folder
 * that cannot be read gives null, and the full read finds out why.
 */
export async function readProjectsFolderList(ops: ProjectFs = shellProjectFs, started?: StartedListRead): Promise<ProjectsFolderList | null> {
  try {
    // The files by a path under the documents folder, asked for first and with the arguments of
    // the read the program starts as it starts (see the workbench's page-API setup), so the
    // shell answers with that read; the folder's own path comes meanwhile. The page's head
    // script may have sent both calls already.
    const { path, extensions, maxBytes, omitFields, baseDir } = LIST_READ_ARGS;
    const entries = started?.files ?? ops.readTextFiles(path, [...extensions], maxBytes, { omitFields: [...omitFields], baseDir });
    const [documents, files] = await Promise.all([started?.documentDir ?? ops.documentDir(), entries]);
    const folder = entryPath(documents, PROJECTS_FOLDER_NAME);
    return { folder, records: listedRecords(folder, files) };
  } catch {
    return null;
  }
}

/** The records of a folder's files read without their code, by creation time. */
export function listedRecords(folder: string, entries: readonly TextFileEntry[]): ProjectRecord[] {
  const map = new Map<string, ProjectRecord>();
  addFolderRecords(folder, entries, map, { replaceable: new Set(), codeLeftOut: true });
  return byCreationTime([...map.values()]);
}

export interface LoadedProjects {
  folder: string;
  /** Sorted by creation time; each with `category` and `_file`. */
  records: ProjectRecord[];
  /** The projects folder's files that were read, by name. */
  files: Map<string, ReadFile>;
  /** The removal of temporary files a crash left behind; it never fails. */
  leftoversRemoved: Promise<void>;
}

/** A creation time as the program writes it; of two such texts the earlier sorts first as plain text. */
const WRITTEN_TIME = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/;

type Created = { createdAt: string };
const byTimeText = (a: Created, b: Created) => (a.createdAt < b.createdAt ? -1 : a.createdAt > b.createdAt ? 1 : 0);
const byTimeLocale = (a: Created, b: Created) => a.createdAt.localeCompare(b.createdAt);

/**
 * Sorts `records` in place by creation time; equal times keep their order (the sort is stable).
 * Times all written alike compare as plain text, in the order the locale gives them too, at a
 * fraction of its cost; a library with any other text sorts wholly by the locale.
 */
export function byCreationTime<T extends Created>(records: T[]): T[] {
  return records.sort(records.every((record) => WRITTEN_TIME.test(record.createdAt)) ? byTimeText : byTimeLocale);
}

/**
 * Reads the projects folder, creating it on the first start. Its canvas files are read a few
 * at a time in the order of their names, so no answer holds the page for long. The earlier
 * folder is read only on the first start, as a one-time migration: reading it at every start
 * would bring back canvases deleted since. Fails only when the projects folder cannot be
 * found, created or read.
 */
export async function loadProjectFolder(ops: ProjectFs = shellProjectFs, onRead?: ReadFolderOptions['onRead']): Promise<LoadedProjects> {
  const { folder, existed, names } = await listProjectsFolder(ops);
  // Temporary files never end in a canvas extension: they go while the files are read, off
  // the way to the list.
  const leftoversRemoved = removeStaleTempFiles(
    folder,
    names.filter((name) => TEMP_FILE.test(name)),
    ops,
  );

  const map = new Map<string, ProjectRecord>();
  const files = new Map<string, ReadFile>();
  // Of two copies of one canvas with equal times the first by name counts.
  const canvasNames = names.filter((name) => isCanvasFileName(name)).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  await readNamedFiles(ops, folder, canvasNames, map, { files, replaceable: new Set(), onRead });

  if (!existed) {
    try {
      const legacy = await legacyProjectsFolder(ops);
      if (legacy !== folder && (await ops.exists(legacy))) await readProjectFolder(legacy, map, { ops, replaceable: new Set(), onRead });
    } catch {
      // The earlier folder is a bonus; nothing about it may stop the start.
    }
  }
  // The last batch's parse had a task of its own; so has the sort.
  await pageTurn();
  return { folder, records: byCreationTime([...map.values()]), files, leftoversRemoved };
}

export async function loadProjects(ops: ProjectFs = shellProjectFs): Promise<ProjectRecord[]> {
  const loaded = await loadProjectFolder(ops);
  await loaded.leftoversRemoved;
  return loaded.records;
}

/** Temporary files of a pass that a crash interrupted. */
async function removeStaleTempFiles(folder: string, names: readonly string[], ops: ProjectFs): Promise<void> {
  for (const name of names) await ops.remove(entryPath(folder, name)).catch(() => undefined);
}

/**
 * The known files of freshly loaded records. A record read from the projects folder is tracked
 * under the name it was found under, so the first pass renames a file of another name instead of
 * leaving a second copy beside it; a record from elsewhere has no file here yet.
 */
export function snapshotProjectFiles(records: readonly ProjectRecord[], folder: string): KnownFiles {
  const known: KnownFiles = new Map();
  for (const record of records) {
    const file = record._file;
    if (typeof file !== 'string') continue;
    const name = file.slice(folder.length).replace(/^[/\\]/, '');
    if (file.startsWith(folder) && name !== '' && !/[/\\]/.test(name)) known.set(record.id, name);
  }
  return known;
}

// Writing

export interface SaveOptions {
  ops?: ProjectFs;
  /** What the files on disk hold, by file name; kept up to date. */
  contents?: Map<string, FileContent>;
  /** The folder's file system folds case (compares names without regard to case). */
  foldsCase?: boolean;
  now?: string;
}

export interface SaveFailure {
  id: string;
  file: string;
  error: unknown;
}

export interface SaveResult {
  known: KnownFiles;
  /** Ids whose file now holds the record given to the pass. */
  written: Set<string>;
  /** Ids no longer in the list whose file is gone. */
  removed: Set<string>;
  failures: SaveFailure[];
}

type FileCategory = { name: string; tint: string | null } | null;

/**
 * What a pass knows a file holds: its comparable text (`comparableFileText`), or the record and
 * category whose comparable text it is. Records are never changed in place (every change makes a
 * new record), so a file that holds the very record of the library is in step without a text
 * being made, and a pass over an unchanged library serialises nothing.
 */
export type FileContent = string | { record: CanvasRecord; category: FileCategory };

/**
 * What a read file holds, given the library record taken from it (none when the library kept
 * another state of that canvas).
 */
export function readFileContent(file: ReadFile, record: CanvasRecord | undefined): FileContent {
  const category = carriedCategory(file.fields.category);
  if (record && fieldsHoldRecord(file.fields, record, category)) return { record, category };
  return comparableFields(file.fields);
}

const sameCategory = (a: FileCategory, b: FileCategory) => a === b || (a !== null && b !== null && a.name === b.name && a.tint === b.tint);

function holdsRecord(content: FileContent | undefined, record: CanvasRecord, category: FileCategory): boolean {
  if (content === undefined) return false;
  if (typeof content !== 'string' && content.record === record) return sameCategory(content.category, category);
  const text = typeof content === 'string' ? content : comparableText(content.record, content.category);
  return text === comparableText(record, category);
}

// A changed record's file text without `sharedAt`, kept with it for the passes that compare it.
const comparableMemo = new WeakMap<CanvasRecord, { category: string; text: string }>();

function comparableText(record: CanvasRecord, category: FileCategory): string {
  const key = category ? JSON.stringify([category.name, category.tint]) : '';
  const held = comparableMemo.get(record);
  if (held && held.category === key) return held.text;
  const text = serializeProjectFile(record, category, '');
  comparableMemo.set(record, { category: key, text });
  return text;
}

function tempName(name: string): string {
  return `.${name}.${Math.random().toString(36).slice(2, 10) || '0'}.tmp`;
}

async function writeAtomically(ops: ProjectFs, folder: string, name: string, text: string): Promise<void> {
  const temp = entryPath(folder, tempName(name));
  try {
    await ops.writeTextFile(temp, text);
    await ops.rename(temp, entryPath(folder, name));
  } catch (error) {
    await ops.remove(temp).catch(() => undefined);
    throw error;
  }
}

/** Removes a file; true when it is gone afterwards. */
async function removeFile(ops: ProjectFs, path: string): Promise<boolean> {
  try {
    await ops.remove(path);
    return true;
  } catch {
    return !(await ops.exists(path).catch(() => true));
  }
}

/**
 * One write pass: every record's file written (unless unchanged), old files of renamed and
 * deleted records removed. A failed write does not end the pass; the record keeps its old
 * file and entry, and the failure is reported in the result. Fails only when the folder
 * cannot be made.
 */
export async function saveProjects(
  records: readonly CanvasRecord[],
  known: ReadonlyMap<string, string>,
  byId: ReadonlyMap<string, Pick<Category, 'name' | 'tint'>>,
  options: SaveOptions = {},
): Promise<SaveResult> {
  const ops = options.ops ?? shellProjectFs;
  const contents = options.contents ?? new Map<string, FileContent>();
  const fold = (name: string) => (options.foldsCase ? name.toLowerCase() : name);
  const now = options.now ?? new Date().toISOString();

  const folder = await ensureProjectsFolder(ops);
  // A pass over a large library whose files are mostly in step writes little: its own steps
  // would otherwise run as one long task of the page.
  const pace = pacer();
  const names = await projectFileNames(records, pace);
  const claimed = new Set([...names.values()].map(fold));
  const result: SaveResult = { known: new Map(), written: new Set(), removed: new Set(), failures: [] };

  for (const record of records) {
    await pace();
    const name = names.get(record.id)!;
    const old = known.get(record.id);
    const category = projectFileCategory(record, byId);
    const unchanged = (old === undefined || old === name) && holdsRecord(contents.get(name), record, category);
    if (!unchanged) {
      try {
        await writeAtomically(ops, folder, name, serializeProjectFile(record, category, now));
      } catch (error) {
        result.failures.push({ id: record.id, file: name, error });
        if (old !== undefined) result.known.set(record.id, old);
        continue;
      }
      contents.set(name, { record, category });
    }
    result.written.add(record.id);
    result.known.set(record.id, name);
    if (old !== undefined && old !== name && !claimed.has(fold(old))) {
      if (await removeFile(ops, entryPath(folder, old))) contents.delete(old);
    }
  }

  const ids = new Set(records.map((record) => record.id));
  for (const [id, old] of known) {
    if (ids.has(id)) continue;
    await pace();
    if (claimed.has(fold(old))) {
      // That name now belongs to a record of the library.
      result.removed.add(id);
      continue;
    }
    if (await removeFile(ops, entryPath(folder, old))) {
      contents.delete(old);
      result.removed.add(id);
    } else {
      // Tried again at the next pass.
      result.known.set(id, old);
    }
  }
  return result;
}
