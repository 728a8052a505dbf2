// The shared-folder API over an in-memory folder and a real (fake-indexeddb) key-value store.
import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it } from 'vitest';
import { installQuilloStorage } from '@quillo/common/storage/quilloStorage';
import { CHOOSE_FOLDER_TITLE, CLIENT_ID_KEY, FOLDER_KEY, NO_FOLDER_MESSAGE, createSharedApi, type SharedFiles } from './sharedApi';

class MemoryFolder implements SharedFiles {
  files = new Map<string, string>();
  dirs = new Set<string>();
  unreadable = new Set<string>();
  failWrites = false;
  dialogAnswer: string | null = null;
  dialogTitles: string[] = [];
  appends = 0;
  async exists(path: string) {
    return this.files.has(path) || this.dirs.has(path);
  }
  async readTextFile(path: string) {
    if (this.unreadable.has(path)) throw `could not read ${path}: Permission denied`;
    const text = this.files.get(path);
    if (text === undefined) throw `could not read ${path}: No such file or directory`;
    return text;
  }
  async appendTextFile(path: string, text: string) {
    if (this.failWrites) throw `could not write ${path}: No space left on device`;
    this.appends += 1;
    this.files.set(path, (this.files.get(path) ?? '') + text);
  }
  async readDir(path: string) {
    if (!this.dirs.has(path)) throw `could not read ${path}: No such file or directory`;
    const base = path.replace(/\/+$/, '') + '/';
    return [...this.files.keys()].filter((p) => p.startsWith(base)).map((p) => ({ name: p.slice(base.length) }));
  }
  async mkdir(path: string) {
    this.dirs.add(path);
  }
  async chooseFolder(title: string) {
    this.dialogTitles.push(title);
    return this.dialogAnswer;
  }
}

let holder: { indexedDB?: IDBFactory; quilloDesk?: Window['quilloDesk'] };
let folder: MemoryFolder;
let db = 0;

const storage = () => holder.quilloDesk?.storage;
const api = () => createSharedApi({ storage, files: async () => folder });

beforeEach(() => {
  holder = { indexedDB };
  installQuilloStorage(`shared-test-${++db}`, holder);
  folder = new MemoryFolder();
});

describe('shared folder API', () => {
  it('without a folder: writes reject, reads are empty', async () => {
    const shared = api();
    await expect(shared.put('c', 'i', 1)).rejects.toThrow(NO_FOLDER_MESSAGE);
    await expect(shared.del('c', 'i')).rejects.toThrow(NO_FOLDER_MESSAGE);
    expect({ ...(await shared.state()) }).toEqual({});
    expect(await shared.list('c')).toEqual([]);
  });

  it('appends one line per write to its own file, keeps the folder and id, and reads them back', async () => {
    const shared = api();
    expect(await shared.configure('/team/')).toBe('/team/');
    expect(folder.dirs.has('/team/')).toBe(true);
    // Two writes made without waiting for each other both reach the file, in call order.
    await Promise.all([shared.put('notes', 'a', { text: 'one' }), shared.put('notes', 'b', 'two')]);
    await shared.del('notes', 'b');
    const id = (await storage()!.get(CLIENT_ID_KEY)) as string;
    expect(id).toMatch(/^[0-9a-f-]{36}$/);
    expect(await storage()!.get(FOLDER_KEY)).toBe('/team/');
    const lines = folder.files.get(`/team/${id}.jsonl`)!.split('\n');
    expect(lines.pop()).toBe('');
    expect(lines.map((l) => JSON.parse(l)).map((e) => [e.seq, e.op, e.id])).toEqual([[1, 'put', 'a'], [2, 'put', 'b'], [3, 'del', 'b']]);
    expect(folder.appends).toBe(3);
    expect(await shared.list('notes')).toEqual([{ id: 'a', text: 'one' }]);

    // The next page load: same id and folder from the store, a fresh sequence.
    const later = api();
    expect(await later.folder()).toBe('/team/');
    await later.put('notes', 'c', 3);
    expect(JSON.parse(folder.files.get(`/team/${id}.jsonl`)!.trim().split('\n').pop()!)).toMatchObject({ client: id, seq: 1 });
  });

  it('starts a new line after a line cut short by a crash', async () => {
    const shared = api();
    await shared.configure('/team');
    await shared.put('c', 'first', 1);
    const path = [...folder.files.keys()][0]!;
    folder.files.set(path, folder.files.get(path)! + '{"ts":1,"cli');
    const reloaded = api();
    await reloaded.put('c', 'second', 2);
    await reloaded.put('c', 'third', 3);
    expect(Object.keys(await reloaded.state())).toEqual(['c']);
    expect((await reloaded.list('c')).map((r) => r.id)).toEqual(['first', 'second', 'third']);
  });

  it('an unreadable own file rejects the write and keeps its content; a failed write is retried cleanly', async () => {
    const shared = api();
    await shared.configure('/team');
    await shared.put('c', 'a', 1);
    const path = [...folder.files.keys()][0]!;
    const before = folder.files.get(path);
    const reloaded = api();
    folder.unreadable.add(path);
    await expect(reloaded.put('c', 'b', 2)).rejects.toMatch(/Permission denied/);
    expect(folder.files.get(path)).toBe(before);
    folder.unreadable.clear();
    folder.failWrites = true;
    await expect(reloaded.put('c', 'b', 2)).rejects.toMatch(/No space left/);
    folder.failWrites = false;
    await reloaded.put('c', 'c', 3);
    expect((await reloaded.list('c')).map((r) => r.id)).toEqual(['a', 'c']);
  });

  it('reads every .jsonl file of the folder, any case, and skips unreadable ones and other files', async () => {
    const shared = api();
    await shared.configure('/team');
    folder.files.set('/team/OTHER.JSONL', JSON.stringify({ ts: 5, client: 'z', seq: 1, op: 'put', collection: 'c', id: 'x', record: 'other' }) + '\n');
    folder.files.set('/team/broken.jsonl', 'x');
    folder.unreadable.add('/team/broken.jsonl');
    folder.files.set('/team/notes.txt', JSON.stringify({ ts: 9, client: 'z', op: 'put', collection: 'c', id: 'x', record: 'txt' }));
    expect(await shared.list('c')).toEqual([{ id: 'x', 0: 'o', 1: 't', 2: 'h', 3: 'e', 4: 'r' }]);
    await shared.configure('/missing');
    folder.dirs.delete('/missing');
    expect({ ...(await shared.state()) }).toEqual({});
  });

  it('chooseFolder: the dialog, then configure; cancelled gives null and stores nothing', async () => {
    const shared = api();
    expect(await shared.chooseFolder()).toBeNull();
    expect(await storage()!.get(FOLDER_KEY)).toBeUndefined();
    folder.dialogAnswer = '/picked';
    expect(await shared.chooseFolder()).toBe('/picked');
    expect(folder.dialogTitles).toEqual([CHOOSE_FOLDER_TITLE, CHOOSE_FOLDER_TITLE]);
    expect(await shared.configure('')).toBeNull();
    expect(await shared.folder()).toBeNull();
  });

  it('clear of the store: the page keeps its folder and id until reloaded, then makes a new id', async () => {
    const shared = api();
    await shared.configure('/team');
    await shared.put('c', 'a', 1);
    await storage()!.clear();
    await shared.put('c', 'b', 2);
    expect(folder.files.size).toBe(1);
    const reloaded = api();
    expect(await reloaded.folder()).toBeUndefined();
    await reloaded.configure('/team');
    await reloaded.put('c', 'c', 3);
    expect(folder.files.size).toBe(2);
  });

  it('subscribe: at once, then on every tick until stopped', async () => {
    const shared = api();
    await shared.configure('/team');
    await shared.put('c', 'a', 1);
    const seen: string[][] = [];
    let stop = () => {};
    await new Promise<void>((resolve) => {
      stop = shared.subscribe((state) => {
        seen.push(Object.keys(state.c ?? {}));
        if (seen.length === 1) void shared.put('c', 'b', 2);
        if (seen.length === 3) resolve();
      }, 5);
    });
    stop();
    expect(seen[0]).toEqual(['a']);
    expect(seen[2]).toEqual(['a', 'b']);
  });

  it('without a key-value store: a new id every page load, nothing stored', async () => {
    const shared = createSharedApi({ storage: () => undefined, files: async () => folder });
    await shared.configure('/team');
    await shared.put('c', 'a', 1);
    const other = createSharedApi({ storage: () => undefined, files: async () => folder });
    await other.configure('/team');
    await other.put('c', 'b', 1);
    expect(folder.files.size).toBe(2);
  });
});
