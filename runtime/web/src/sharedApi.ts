// `window.quilloDesk.shared`: a log of records kept in an ordinary folder that a sync service
// copies between machines. Each installation appends only to its own `<client id>.jsonl`; every
// reader merges all files (sharedLog.ts). The folder and the client id live in the app's
// key-value store (`window.quilloDesk.storage`).
import type { QuilloStorage } from '@quillo/common/storage/quilloStorage';
import {
  listCollection,
  makeSharedEntry,
  mergeSharedLogs,
  sharedLogPath,
  type SharedEntry,
  type SharedOp,
  type SharedState,
} from './sharedLog';

export const CLIENT_ID_KEY = '__shared_client_id';
export const FOLDER_KEY = '__shared_folder';
export const NO_FOLDER_MESSAGE = 'No shared folder set. Call quilloDesk.shared.chooseFolder() first.';
export const CHOOSE_FOLDER_TITLE = 'Choose a shared folder (e.g. inside OneDrive)';
export const DEFAULT_SUBSCRIBE_INTERVAL_MS = 2000;

/** The few page-API calls the log needs; the shell's by default. */
export interface SharedFiles {
  exists(path: string): Promise<boolean>;
  readTextFile(path: string): Promise<string>;
  appendTextFile(path: string, text: string): Promise<unknown>;
  readDir(path: string): Promise<Array<{ name: string }>>;
  mkdir(path: string): Promise<unknown>;
  chooseFolder(title: string): Promise<string | null>;
}

export interface SharedApi {
  folder(): Promise<string | null | undefined>;
  configure(path?: string | null): Promise<string | null>;
  chooseFolder(): Promise<string | null>;
  put(collection: unknown, id: unknown, record: unknown): Promise<true>;
  del(collection: unknown, id: unknown): Promise<true>;
  state(): Promise<SharedState>;
  list(collection: unknown): Promise<Array<Record<string, unknown>>>;
  subscribe(callback: (state: SharedState) => void, interval?: number): () => void;
  _append(entry: SharedEntry): Promise<true>;
}

async function shellFiles(): Promise<SharedFiles> {
  const { fs, dialog } = await import('@quillo/common/pageApi/index');
  return {
    exists: (path) => fs.exists(path),
    readTextFile: (path) => fs.readTextFile(path),
    appendTextFile: (path, text) => fs.writeTextFile(path, text, { append: true }),
    readDir: (path) => fs.readDir(path),
    mkdir: (path) => fs.mkdir(path, { recursive: true }),
    chooseFolder: async (title) => {
      const chosen = await dialog.open({ directory: true, title });
      return typeof chosen === 'string' ? chosen : null;
    },
  };
}

function newClientId(): string {
  const c = globalThis.crypto as Crypto | undefined;
  if (c && typeof c.randomUUID === 'function') return c.randomUUID();
  return `${Date.now()}-${Math.random().toString(16).slice(2)}`;
}

export interface SharedApiDeps {
  storage?: () => QuilloStorage | undefined;
  files?: () => Promise<SharedFiles>;
}

export function createSharedApi(deps: SharedApiDeps = {}): SharedApi {
  const storage = deps.storage ?? (() => window.quilloDesk?.storage);
  let filesPromise: Promise<SharedFiles> | null = null;
  const files = () => (filesPromise ??= (deps.files ?? shellFiles)());

  let folderInMemory: string | null | undefined;
  let seq = 0;
  let appendQueue: Promise<unknown> = Promise.resolve();
  // Whether the own file's end has been looked at since the page loaded (or since a failed write).
  let tailChecked = false;

  async function folder(): Promise<string | null | undefined> {
    if (folderInMemory) return folderInMemory;
    const kv = storage();
    if (!kv) return folderInMemory;
    const stored = await kv.get(FOLDER_KEY);
    if (typeof stored === 'string' && stored !== '') folderInMemory = stored;
    return folderInMemory ?? (stored as null | undefined);
  }

  let clientIdPromise: Promise<string> | null = null;
  function clientId(): Promise<string> {
    // One lookup per page load, shared by calls made before it is done.
    clientIdPromise ??= (async () => {
      const kv = storage();
      const stored = kv ? await kv.get(CLIENT_ID_KEY) : undefined;
      if (typeof stored === 'string' && stored !== '') return stored;
      const made = newClientId();
      if (kv) await kv.set(CLIENT_ID_KEY, made);
      return made;
    })();
    clientIdPromise.catch(() => {
      clientIdPromise = null;
    });
    return clientIdPromise;
  }

  async function configure(path?: string | null): Promise<string | null> {
    const chosen = typeof path === 'string' && path !== '' ? path : null;
    folderInMemory = chosen;
    tailChecked = false;
    const kv = storage();
    if (kv) await kv.set(FOLDER_KEY, chosen);
    if (chosen) {
      try {
        const f = await files();
        if (!(await f.exists(chosen))) await f.mkdir(chosen);
      } catch {
        // The folder may still appear (a sync client); writes will say what is wrong.
      }
    }
    return chosen;
  }

  async function appendNow(entry: SharedEntry): Promise<true> {
    const dir = await folder();
    if (!dir) throw new Error(NO_FOLDER_MESSAGE);
    const path = sharedLogPath(dir, await clientId());
    const f = await files();
    let line = JSON.stringify(entry) + '\n';
    if (!tailChecked) {
      // A line cut short by an earlier crash must not swallow the first new one.
      if (await f.exists(path)) {
        const text = await f.readTextFile(path);
        if (text !== '' && !text.endsWith('\n')) line = '\n' + line;
      }
      tailChecked = true;
    }
    try {
      // One write at the end of the file: earlier lines are never rewritten.
      await f.appendTextFile(path, line);
    } catch (error) {
      tailChecked = false;
      throw error;
    }
    return true;
  }

  function append(entry: SharedEntry): Promise<true> {
    const run = appendQueue.then(() => appendNow(entry));
    appendQueue = run.catch(() => undefined);
    return run;
  }

  async function write(op: SharedOp, collection: unknown, id: unknown, record?: unknown): Promise<true> {
    seq += 1;
    const mySeq = seq;
    const entry = makeSharedEntry(op, collection, id, record, await clientId(), mySeq);
    return append(entry);
  }

  async function state(): Promise<SharedState> {
    const dir = await folder();
    if (!dir) return Object.create(null) as SharedState;
    const f = await files();
    let entries: Array<{ name: string }>;
    try {
      entries = await f.readDir(dir);
    } catch {
      return Object.create(null) as SharedState;
    }
    const base = dir.replace(/[/\\]+$/, '');
    const texts = await Promise.all(
      entries
        .filter((e) => typeof e.name === 'string' && e.name.toLowerCase().endsWith('.jsonl'))
        .map((e) => f.readTextFile(`${base}/${e.name}`).catch(() => '')),
    );
    return mergeSharedLogs(texts);
  }

  const api: SharedApi = {
    folder,
    configure,
    async chooseFolder() {
      const chosen = await (await files()).chooseFolder(CHOOSE_FOLDER_TITLE);
      if (!chosen) return null;
      return configure(chosen);
    },
    put: (collection, id, record) => write('put', collection, id, record),
    del: (collection, id) => write('del', collection, id),
    state,
    list: async (collection) => listCollection(await state(), collection),
    subscribe(callback, interval) {
      const every = typeof interval === 'number' && interval > 0 ? interval : DEFAULT_SUBSCRIBE_INTERVAL_MS;
      let active = true;
      let reading = false;
      const tick = () => {
        // A slow read (a large log) is not stacked up behind itself.
        if (reading) return;
        reading = true;
        state()
          .then((s) => {
            if (active) callback(s);
          })
          .catch(() => undefined)
          .finally(() => {
            reading = false;
          });
      };
      tick();
      const timer = setInterval(tick, every);
      return () => {
        active = false;
        clearInterval(timer);
      };
    },
    _append: append,
  };
  return api;
}

/** Installs `window.quilloDesk.shared`; `window.quilloDesk` is created when absent. */
export function installSharedApi(win: Window = window, deps: SharedApiDeps = {}): void {
  win.quilloDesk ??= {};
  win.quilloDesk.shared = createSharedApi({ storage: () => win.quilloDesk?.storage, ...deps });
}
