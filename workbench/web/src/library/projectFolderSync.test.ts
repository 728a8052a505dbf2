import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../testing/fakeShell';
import { defaultPackaging } from '../packaging/packagingSettings';
import type { CanvasRecord } from './canvasRecord';
import { DEFAULT_CATEGORIES, type Category } from './categories';
import { serializeProjectFile } from './canvasFile';
import { readProjectsFolderList } from './projectFolder';
import { PROJECT_SYNC_JOURNAL_KEY, READ_TAKEN_WAIT_MS, createProjectSync, type LibrarySnapshot, type ProjectSync } from './projectFolderSync';

const PROJECTS = '/home/me/Documents/ZOQ Apps Projects';

let shell: FakeShell;
beforeEach(() => {
  localStorage.clear();
  shell = installFakeShell({ home: '/home/me' });
});
afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
});

function record(id: string, name: string, extra: Partial<CanvasRecord> = {}): CanvasRecord {
  return {
    id,
    name,
    code: `code of ${name}`,
    createdAt: `2026-01-01T00:00:0${id}.000Z`,
    updatedAt: '2026-01-02T00:00:00.000Z',
    source: 'paste',
    packaging: defaultPackaging(name),
    categoryId: null,
    ...extra,
  };
}

function fileOf(r: CanvasRecord, category: { name: string; tint: string | null } | null = null): string {
  return serializeProjectFile(r, category, '2026-02-02T00:00:00.000Z');
}

/** A library as the store holds it: changes go through the sync's journal. */
class Library {
  snapshot: LibrarySnapshot;
  applied: LibrarySnapshot | null = null;
  constructor(
    readonly sync: ProjectSync,
    canvases: CanvasRecord[] = [],
    categories: Category[] = DEFAULT_CATEGORIES.map((c) => ({ ...c })),
  ) {
    this.snapshot = { canvases, categories, activeId: canvases[0]?.id ?? null };
  }
  set(canvases: CanvasRecord[]): void {
    this.sync.noteChange(this.snapshot.canvases, canvases);
    this.snapshot = { ...this.snapshot, canvases };
    this.sync.requestPass(canvases, this.snapshot.categories);
  }
  async start(): Promise<void> {
    await this.sync.start(
      () => this.snapshot,
      (merged) => {
        this.applied = merged;
        this.snapshot = merged;
      },
    );
    this.sync.requestPass(this.snapshot.canvases, this.snapshot.categories);
    await this.sync.idle();
  }
}

const files = () => shell.list(PROJECTS);
const read = (name: string) => JSON.parse(shell.readFile(`${PROJECTS}/${name}`)!);

describe('the start-up merge', () => {
  it('fills an empty folder from the library', async () => {
    const lib = new Library(createProjectSync(), [record('1', 'a.jsx'), record('2', 'b.jsx')]);
    await lib.start();
    expect(lib.applied).toBeNull();
    expect(files()).toEqual(['a.zoqapp', 'b.zoqapp']);
  });

  it("replaces the library with the folder's canvases, merging categories by name", async () => {
    shell.writeFile(`${PROJECTS}/one.zoqapp`, fileOf(record('1', 'one.jsx', { categoryId: 'gone' }), { name: '  finance ', tint: 'sky' }));
    shell.writeFile(`${PROJECTS}/two.zoqapp`, fileOf(record('2', 'two.jsx'), { name: 'Games', tint: 'teal' }));
    shell.writeFile(`${PROJECTS}/three.zoqapp`, fileOf(record('3', 'three.jsx', { categoryId: 'cat-fun' })));
    shell.writeFile(`${PROJECTS}/four.zoqapp`, fileOf(record('4', 'four.jsx', { categoryId: 'cat-missing' })));
    const lib = new Library(createProjectSync(), [record('9', 'browser only.jsx')]);
    await lib.start();

    const merged = lib.applied!;
    expect(merged.canvases.map((c) => c.name)).toEqual(['one.jsx', 'two.jsx', 'three.jsx', 'four.jsx']);
    const games = merged.categories.find((c) => c.name === 'Games')!;
    expect(games.tint).toBe('blush');
    expect(merged.categories).toHaveLength(7);
    expect(merged.canvases.map((c) => c.categoryId)).toEqual(['cat-finance', games.id, 'cat-fun', null]);
    expect(merged.canvases.every((c) => !('_file' in c) && !('category' in c))).toBe(true);
    // The active canvas of the library is kept even though the folder lacks it.
    expect(merged.activeId).toBe('9');
  });

  it.each(['done', 'failed'])('hands the records read to `onRead`, batch by batch, and the merged library over once what it made of them has %s', async (end) => {
    const ids = Array.from({ length: 30 }, (_, i) => String(i + 1));
    for (const id of ids) shell.writeFile(`${PROJECTS}/c${id}.zoqapp`, fileOf(record(id, `c${id}.jsx`)));
    const batches: string[][] = [];
    let settle = () => {};
    const taken = new Promise<void>((resolve, reject) => (settle = end === 'done' ? resolve : () => reject(new Error('index failed'))));
    const onRead = (records: readonly { id: string }[]) => {
      batches.push(records.map((r) => r.id));
      return taken;
    };
    const lib = new Library(createProjectSync({ onRead }));
    const apply = vi.fn();
    const started = lib.sync.start(() => lib.snapshot, apply);
    await vi.waitFor(() => expect(batches.flat().sort()).toEqual([...ids].sort()));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(apply).not.toHaveBeenCalled();
    settle();
    await started;
    expect(apply).toHaveBeenCalledTimes(1);
    expect(batches.length).toBeGreaterThan(1);
  });

  it('hands the merged library over in the end when what `onRead` makes of the records never comes', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      shell.writeFile(`${PROJECTS}/c1.zoqapp`, fileOf(record('1', 'c1.jsx')));
      let read = false;
      const lib = new Library(createProjectSync({ onRead: () => ((read = true), new Promise<void>(() => {})) }));
      const apply = vi.fn();
      const started = lib.sync.start(() => lib.snapshot, apply);
      await vi.waitFor(() => expect(read).toBe(true));
      await vi.advanceTimersByTimeAsync(READ_TAKEN_WAIT_MS - 10);
      expect(apply).not.toHaveBeenCalled();
      await vi.advanceTimersByTimeAsync(10);
      await started;
      expect(apply).toHaveBeenCalledTimes(1);
    } finally {
      vi.useRealTimers();
    }
  });

  it('merges with the library as it is when the merged list is handed over, not as it was when the merge began', async () => {
    shell.writeFile(`${PROJECTS}/one.zoqapp`, fileOf(record('1', 'one.jsx'), { name: 'Games', tint: 'teal' }));
    shell.writeFile(`${PROJECTS}/two.zoqapp`, fileOf(record('2', 'two.jsx')));
    const sync = createProjectSync();
    const before = DEFAULT_CATEGORIES.map((c) => ({ ...c }));
    const games = { id: 'mine', name: 'games', tint: 'sky' as const };
    const snapshots = [
      { canvases: [], categories: before, activeId: null },
      { canvases: [], categories: [...before, games], activeId: null },
    ];
    let asked = 0;
    let applied: LibrarySnapshot | null = null;
    await sync.start(
      () => snapshots[Math.min(asked++, 1)],
      (merged) => (applied = merged),
    );
    expect(asked).toBeGreaterThan(1);
    expect(applied!.categories).toEqual([...before, games]);
    expect(applied!.canvases.map((c) => c.categoryId)).toEqual(['mine', null]);
  });

  it('keeps the category list when nothing was added, and makes the first canvas active when none was', async () => {
    shell.writeFile(`${PROJECTS}/one.zoqapp`, fileOf(record('1', 'one.jsx'), { name: 'Fun', tint: 'blush' }));
    const lib = new Library(createProjectSync());
    const categories = lib.snapshot.categories;
    await lib.start();
    expect(lib.applied!.categories).toBe(categories);
    expect(lib.applied!.activeId).toBe('1');
  });

  const asWritten = JSON.parse(fileOf(record('1', 'one.jsx', { categoryId: 'cat-fun' }), { name: 'Fun', tint: 'blush' })) as Record<string, unknown>;
  const { schema, id, ...rest } = asWritten;
  it.each([
    ['as they would be written', JSON.stringify(asWritten, null, 2), false],
    ['written without indentation', JSON.stringify(asWritten), false],
    ['with another sharedAt', JSON.stringify({ ...asWritten, sharedAt: '2030-01-01T00:00:00.000Z' }), false],
    ['with their fields in another order', JSON.stringify({ id, schema, ...rest }), true],
    ['without a sharedAt', JSON.stringify({ ...asWritten, sharedAt: undefined }), true],
    ['with a field more', JSON.stringify({ ...asWritten, extra: 1 }), true],
    ["with another tint than the library's category", JSON.stringify({ ...asWritten, category: { name: 'Fun', tint: 'sky' } }), true],
    ['with a category id the library files elsewhere', JSON.stringify({ ...asWritten, categoryId: 'cat-gone' }), true],
  ])('the first pass after the merge rewrites files %s: %j', async (_label, text, rewritten) => {
    shell.writeFile(`${PROJECTS}/one.zoqapp`, text);
    const lib = new Library(createProjectSync());
    await lib.start();
    const writes = shell.calls.filter((c) => c.command === 'fs.writeTextFile');
    expect(writes.length > 0).toBe(rewritten);
    if (rewritten) expect(read('one.zoqapp')).toMatchObject({ name: 'one.jsx', category: { name: 'Fun', tint: 'blush' }, categoryId: 'cat-fun' });
  });

  it('a canvas changed after the merge is written, its unchanged neighbours are not', async () => {
    shell.writeFile(`${PROJECTS}/a.zoqapp`, fileOf(record('1', 'a.jsx')));
    shell.writeFile(`${PROJECTS}/b.zoqapp`, fileOf(record('2', 'b.jsx')));
    const lib = new Library(createProjectSync());
    await lib.start();
    const [a, b] = lib.snapshot.canvases;
    lib.set([{ ...a, code: 'changed' }, b]);
    await lib.sync.idle();
    // An equal copy of a record is not written either.
    lib.set([lib.snapshot.canvases[0], { ...b }]);
    await lib.sync.idle();
    const written = shell.calls.filter((c) => c.command === 'fs.writeTextFile').map((c) => JSON.parse(String(c.args.contents)).name);
    expect(written).toEqual(['a.jsx']);
    expect(read('a.zoqapp').code).toBe('changed');
  });

  it('keeps changes made while the folder is still being read', async () => {
    shell.writeFile(`${PROJECTS}/a.zoqapp`, fileOf(record('1', 'a.jsx')));
    shell.writeFile(`${PROJECTS}/b.zoqapp`, fileOf(record('2', 'b.jsx')));
    const original = [record('1', 'a.jsx'), record('2', 'b.jsx')];
    const lib = new Library(createProjectSync(), original);
    const release = shell.holdWhen((command) => command === 'fs.readDir');
    const starting = lib.start();
    await new Promise((r) => setTimeout(r, 0));
    // An open-file import, a rename and a delete before the merge ends.
    lib.set([{ ...original[0], name: 'renamed.jsx' }, record('5', 'opened.jsx')]);
    release();
    await starting;
    expect(lib.snapshot.canvases.map((c) => c.name)).toEqual(['renamed.jsx', 'opened.jsx']);
    expect(files()).toEqual(['opened.zoqapp', 'renamed.zoqapp']);
  });

  it('writes "Failed to load projects from disk:" and keeps the library when the folder cannot be made', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const stop = shell.failWhen((command) => command === 'fs.mkdir');
    const lib = new Library(createProjectSync(), [record('1', 'a.jsx')]);
    await lib.start();
    expect(error).toHaveBeenCalledWith('Failed to load projects from disk:', expect.anything());
    expect(lib.applied).toBeNull();
    stop();
    lib.set([record('1', 'a.jsx'), record('2', 'b.jsx')]);
    await lib.sync.idle();
    expect(files()).toEqual(['a.zoqapp', 'b.zoqapp']);
  });
});

describe('the list shown before the merge', () => {
  it("gives the folder's canvases without their code, by creation time, as the merge would file them, without deleted ones", async () => {
    shell.writeFile(`${PROJECTS}/two.zoqapp`, fileOf(record('2', 'two.jsx'), { name: 'Games', tint: 'teal' }));
    shell.writeFile(`${PROJECTS}/one.zoqapp`, fileOf(record('1', 'one.jsx', { categoryId: 'cat-fun' })));
    shell.writeFile(`${PROJECTS}/gone.zoqapp`, fileOf(record('3', 'gone.jsx')));
    shell.writeFile(`${PROJECTS}/broken.zoqapp`, '{');
    localStorage.setItem(PROJECT_SYNC_JOURNAL_KEY, JSON.stringify({ dirty: [], deleted: ['3'] }));
    const sync = createProjectSync();
    const lib = new Library(sync);
    const list = await readProjectsFolderList();
    expect(shell.calls.filter((c) => c.command === 'fs.readTextFiles').map((c) => c.args.omitFields)).toEqual([['code']]);
    const shown = sync.preview(list!, () => lib.snapshot)!;
    expect(shown.canvases.map((c) => [c.name, c.code, c.categoryId])).toEqual([
      ['one.jsx', '', 'cat-fun'],
      ['two.jsx', '', shown.categories.find((c) => c.name === 'Games')!.id],
    ]);
    expect(shown.activeId).toBeNull();
    expect(sync.preview({ folder: PROJECTS, records: [] }, () => lib.snapshot)).toBeNull();
  });
});

describe('write passes', () => {
  it('runs no pass before the merge has ended', async () => {
    const lib = new Library(createProjectSync());
    lib.set([record('1', 'a.jsx')]);
    await lib.sync.idle();
    expect(shell.exists(PROJECTS)).toBe(false);
  });

  it('runs one pass at a time and coalesces to the latest library', async () => {
    const lib = new Library(createProjectSync(), [record('1', 'a.jsx'), record('2', 'b.jsx')]);
    await lib.start();
    const release = shell.holdWhen((command) => command === 'fs.rename');
    lib.set([record('1', 'a.jsx', { code: 'v2' }), record('2', 'b.jsx')]);
    await new Promise((r) => setTimeout(r, 0));
    lib.set([record('1', 'a.jsx', { code: 'v3' })]);
    lib.set([record('1', 'a.jsx', { code: 'v4' })]);
    release();
    await lib.sync.idle();
    expect(files()).toEqual(['a.zoqapp']);
    expect(read('a.zoqapp').code).toBe('v4');
    // The first pass (v2) and one coalesced pass (v4): v3 was never written.
    const writes = shell.calls.filter((c) => c.command === 'fs.writeTextFile').map((c) => JSON.parse(String(c.args.contents)).code);
    expect(writes.slice(-2)).toEqual(['v2', 'v4']);
  });

  it('a deleted canvas does not come back from an older pass', async () => {
    const lib = new Library(createProjectSync(), [record('1', 'a.jsx'), record('2', 'b.jsx')]);
    await lib.start();
    const release = shell.holdWhen((command, args) => command === 'fs.rename' && String(args.newPath).endsWith('b.zoqapp'));
    lib.set([record('1', 'a.jsx'), record('2', 'b.jsx', { code: 'edited' })]);
    await new Promise((r) => setTimeout(r, 0));
    lib.set([record('1', 'a.jsx')]);
    release();
    await lib.sync.idle();
    expect(files()).toEqual(['a.zoqapp']);
  });

  it('logs a failed write, writes the rest, and the canvas survives the next start', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const lib = new Library(createProjectSync(), [record('1', 'a.jsx'), record('2', 'b.jsx'), record('3', 'c.jsx')]);
    await lib.start();
    const stop = shell.failWhen((command, args) => command === 'fs.writeTextFile' && String(args.path).includes('.new.zoqapp'));
    const latest = [record('1', 'a.jsx'), record('2', 'b.jsx'), record('3', 'c.jsx', { code: 'changed' }), record('4', 'new.jsx')];
    lib.set(latest);
    await lib.sync.idle();
    expect(error).toHaveBeenCalledWith('Failed to save projects to disk:', expect.stringContaining('refused'));
    expect(read('c.zoqapp').code).toBe('changed');
    expect(files()).not.toContain('new.zoqapp');
    stop();

    // Restart: browser storage held the latest list; the folder lacks "new".
    const restarted = new Library(createProjectSync(), latest);
    await restarted.start();
    expect(restarted.snapshot.canvases.map((c) => c.name)).toEqual(['a.jsx', 'b.jsx', 'c.jsx', 'new.jsx']);
    expect(files()).toContain('new.zoqapp');
    expect(JSON.parse(localStorage.getItem(PROJECT_SYNC_JOURNAL_KEY)!)).toEqual({ dirty: [], deleted: [] });
  });

  it('a canvas whose file could not be written while filling an empty folder survives the next start', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const library = [record('1', 'a.jsx'), record('2', 'b.jsx')];
    const stop = shell.failWhen((command, args) => command === 'fs.writeTextFile' && String(args.path).includes('.b.zoqapp'));
    await new Library(createProjectSync(), library).start();
    expect(files()).toEqual(['a.zoqapp']);
    stop();
    const restarted = new Library(createProjectSync(), library);
    await restarted.start();
    expect(restarted.snapshot.canvases.map((c) => c.id)).toEqual(['1', '2']);
    expect(files()).toEqual(['a.zoqapp', 'b.zoqapp']);
  });

  it('a canvas deleted while its file could not be removed stays deleted after a restart', async () => {
    const lib = new Library(createProjectSync(), [record('1', 'a.jsx'), record('2', 'b.jsx')]);
    await lib.start();
    const stop = shell.failWhen((command) => command === 'fs.remove');
    lib.set([record('1', 'a.jsx')]);
    await lib.sync.idle();
    expect(files()).toEqual(['a.zoqapp', 'b.zoqapp']);
    stop();

    const restarted = new Library(createProjectSync(), [record('1', 'a.jsx')]);
    await restarted.start();
    expect(restarted.snapshot.canvases.map((c) => c.id)).toEqual(['1']);
    expect(files()).toEqual(['a.zoqapp']);
  });

  it('a canvas deleted by a user outside the workbench is gone after a restart', async () => {
    const lib = new Library(createProjectSync(), [record('1', 'a.jsx'), record('2', 'b.jsx')]);
    await lib.start();
    shell.remove(`${PROJECTS}/b.zoqapp`);
    const restarted = new Library(createProjectSync(), lib.snapshot.canvases);
    await restarted.start();
    expect(restarted.snapshot.canvases.map((c) => c.id)).toEqual(['1']);
  });
});
