import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../testing/fakeShell';
import { serializeProjectFile } from './canvasFile';
import { createCanvasRecord, type CanvasRecord } from './canvasRecord';
import { DEFAULT_CATEGORIES } from './categories';
import {
  FILES_PER_READ,
  SKIPPED_FILE_MESSAGE,
  categoriesById,
  listedRecords,
  loadProjectFolder,
  projectFileNames,
  sanitizeFileStem,
  saveProjects,
  shellProjectFs,
  snapshotProjectFiles,
  type KnownFiles,
} from './projectFolder';
import { testRecord } from '../testing/canvasRecords';

const DOCS = '/home/me/Documents';
const PROJECTS = `${DOCS}/ZOQ Apps Projects`;
const LEGACY = `${DOCS}/Quillo Desk Projects`;

let shell: FakeShell;
beforeEach(() => {
  shell = installFakeShell({ home: '/home/me' });
});
afterEach(() => shell.uninstall());

const record = testRecord;

const byId = categoriesById(DEFAULT_CATEGORIES);
const save = (list: CanvasRecord[], known: KnownFiles, options: Parameters<typeof saveProjects>[3] = {}) =>
  saveProjects(list, known, byId, { now: '2026-02-02T00:00:00.000Z', ...options });

describe('file names', () => {
  it.each([
    ['Q3: plan?.jsx', 'Q3_ plan_'],
    ['notes. .jsx', 'notes'],
    ['.jsx', 'project'],
    ['???', '___'],
    ['Budget 2.5 plan', 'Budget 2'],
    ['a<b>c|d"e*f\\g/h.tsx', 'a_b_c_d_e_f_g_h'],
    ['tab\there\u0001.jsx', 'tab_here_'],
    ['  spaced  .jsx', 'spaced'],
    ['archive.tar.gz', 'archive.tar'],
    ['dots...', 'dots'],
    ['', 'project'],
    [null, 'project'],
  ])('the stem of %j is %j', (name, stem) => {
    expect(sanitizeFileStem(name as string)).toBe(stem);
  });

  it('keeps long stems within a file-name limit, whole characters only', () => {
    const stem = sanitizeFileStem('日'.repeat(300) + '.jsx');
    expect(new TextEncoder().encode(stem).length).toBeLessThanOrEqual(200);
    expect(stem).toBe('日'.repeat(66));
  });

  it.each([
    [['Sales.jsx', 'sales.tsx', 'Sales'], ['Sales.zoqapp', 'sales (2).zoqapp', 'Sales (3).zoqapp']],
    [['a', 'a (2)', 'a'], ['a.zoqapp', 'a (2).zoqapp', 'a (3).zoqapp']],
    [['x.jsx', 'y.jsx'], ['x.zoqapp', 'y.zoqapp']],
    [['.jsx', '???', ''], ['project.zoqapp', '___.zoqapp', 'project (2).zoqapp']],
  ])('names %j in library order as %j', async (names, files) => {
    const list = names.map((name, i) => ({ id: String(i), name }));
    expect([...(await projectFileNames(list)).values()]).toEqual(files);
  });
});

describe('loading', () => {
  const file = (id: string | null, name: string, extra: Record<string, unknown> = {}) =>
    JSON.stringify({ schema: 'quillo-desk/canvas@1', ...(id ? { id } : {}), name, code: 'c', createdAt: `2026-01-0${extra.day ?? 1}T00:00:00.000Z`, ...extra });

  it('creates the folder on the first start', async () => {
    const loaded = await loadProjectFolder();
    expect(loaded.records).toEqual([]);
    expect(shell.exists(PROJECTS)).toBe(true);
  });

  it.each([
    ['made', 'fs.mkdir'],
    ['listed', 'fs.readDir'],
    ['read', 'fs.readTextFiles'],
  ])('fails only when the folder cannot be %s', async (_label, refused) => {
    shell.writeFile(`${PROJECTS}/a.zoqapp`, file('1', 'a'));
    if (refused === 'fs.mkdir') shell.remove(PROJECTS);
    shell.failWhen((command) => command === refused);
    await expect(loadProjectFolder()).rejects.toMatch('refused');
  });

  it('an earlier folder that cannot be read does not stop the start', async () => {
    shell.mkdir(LEGACY);
    shell.failWhen((command, args) => command === 'fs.readTextFiles' && args.path === LEGACY);
    await expect(loadProjectFolder()).resolves.toMatchObject({ records: [] });
  });

  it('reads canvas files in any case, skips the rest, sorts by creation time', async () => {
    shell.writeFile(`${PROJECTS}/b.zoqapp`, file('2', 'b', { day: 3 }));
    shell.writeFile(`${PROJECTS}/A.ZOQAPP`, file('1', 'a', { day: 2 }));
    shell.writeFile(`${PROJECTS}/old.QuilloDesk`, file('3', 'old', { day: 1 }));
    shell.writeFile(`${PROJECTS}/notes.txt`, file('4', 'txt'));
    shell.writeFile(`${PROJECTS}/broken.zoqapp`, '{');
    shell.writeFile(`${PROJECTS}/schema.zoqapp`, JSON.stringify({ schema: 'x', name: 'a', code: 'b' }));
    shell.writeFile(`${PROJECTS}/numeric.zoqapp`, JSON.stringify({ schema: 'quillo-desk/canvas@1', name: 'a', code: 2 }));
    shell.writeBytes(`${PROJECTS}/latin1.zoqapp`, new Uint8Array([0xff]));
    shell.mkdir(`${PROJECTS}/folder.zoqapp`);
    const { records } = await loadProjectFolder();
    expect(records.map((r) => [r.id, r._file])).toEqual([
      ['3', `${PROJECTS}/old.QuilloDesk`],
      ['1', `${PROJECTS}/A.ZOQAPP`],
      ['2', `${PROJECTS}/b.zoqapp`],
    ]);
  });

  it('reads the canvas files a batch of names at a time, at most 64 MiB a file, naming each file it could not read', async () => {
    shell.writeFile(`${PROJECTS}/a.zoqapp`, file('1', 'a'));
    shell.writeSpecial(`${PROJECTS}/fifo.zoqapp`);
    shell.writeFile(`${PROJECTS}/huge.zoqapp`, 'x'.repeat(1001));
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    try {
      const shrunk = { ...shellProjectFs, readTextFiles: (p: string, e: string[], _max: number, o?: { names?: string[] }) => shellProjectFs.readTextFiles(p, e, 1000, o) };
      const { records } = await loadProjectFolder(shrunk);
      expect(records.map((r) => r.name)).toEqual(['a']);
      expect(warn.mock.calls).toEqual([
        [SKIPPED_FILE_MESSAGE, `${PROJECTS}/fifo.zoqapp`, 'not a regular file'],
        [SKIPPED_FILE_MESSAGE, `${PROJECTS}/huge.zoqapp`, 'file is larger than 1000 bytes'],
      ]);
      for (let i = 0; i < FILES_PER_READ; i++) shell.writeFile(`${PROJECTS}/more ${String(i).padStart(2, '0')}.zoqapp`, file(`m${i}`, `more ${i}`));
      const before = shell.calls.length;
      expect((await loadProjectFolder()).records).toHaveLength(FILES_PER_READ + 1);
      const reads = shell.calls.slice(before).filter((c) => c.command === 'fs.readTextFiles');
      const names = ['a.zoqapp', 'fifo.zoqapp', 'huge.zoqapp', ...Array.from({ length: FILES_PER_READ }, (_, i) => `more ${String(i).padStart(2, '0')}.zoqapp`)];
      expect(reads.map((c) => c.args)).toEqual([
        { path: PROJECTS, extensions: ['.zoqapp', '.quillodesk'], maxBytes: 64 * 1024 * 1024, names: names.slice(0, FILES_PER_READ) },
        { path: PROJECTS, extensions: ['.zoqapp', '.quillodesk'], maxBytes: 64 * 1024 * 1024, names: names.slice(FILES_PER_READ) },
      ]);
    } finally {
      warn.mockRestore();
    }
  });

  it.each([
    ['written times, by time; equal times in file order', ['2026-01-03T00:00:00.000Z', '2026-01-01T09:00:00.000Z', '2026-01-03T00:00:00.000Z', '2025-12-31T23:59:59.999Z'], ['d', 'b', 'a', 'c']],
    ['any other text: the whole list by the locale', ['2026-01-03T00:00:00.000Z', 'b 2026', '2026-01-01', 'B 2026'], ['c', 'a', 'b', 'd']],
  ])('lists the files without code %s', (_why, times, order) => {
    const entries = times.map((createdAt, i) => {
      const name = 'abcd'[i];
      return { name: `${name}.zoqapp`, text: JSON.stringify({ schema: 'quillo-desk/canvas@1', id: String(i), name, createdAt }), error: null };
    });
    const records = listedRecords(PROJECTS, entries);
    expect(records.map((r) => r.name)).toEqual(order);
    expect(records.map((r) => r.code)).toEqual(['', '', '', '']);
    expect(records[0]._file).toBe(`${PROJECTS}/${order[0]}.zoqapp`);
  });

  it('reads the first of two files with one id, unless a later one is newer', async () => {
    shell.writeFile(`${PROJECTS}/a.zoqapp`, file('1', 'first', { updatedAt: '2026-01-05T00:00:00.000Z' }));
    shell.writeFile(`${PROJECTS}/b.zoqapp`, file('1', 'second', { updatedAt: '2026-01-05T00:00:00.000Z' }));
    shell.writeFile(`${PROJECTS}/c.zoqapp`, file('2', 'older', { updatedAt: '2026-01-01T00:00:00.000Z' }));
    shell.writeFile(`${PROJECTS}/d.zoqapp`, file('2', 'newer', { updatedAt: '2026-01-09T00:00:00.000Z' }));
    const { records } = await loadProjectFolder();
    expect(records.map((r) => r.name)).toEqual(['first', 'newer']);
  });

  it('reads id-less files with fresh ids each', async () => {
    shell.writeFile(`${PROJECTS}/s1.zoqapp`, file(null, 'one'));
    shell.writeFile(`${PROJECTS}/s2.zoqapp`, file(null, 'two'));
    const { records } = await loadProjectFolder();
    expect(records).toHaveLength(2);
    expect(records[0].id).not.toBe(records[1].id);
  });

  it('migrates the earlier folder once, the projects folder winning', async () => {
    shell.writeFile(`${LEGACY}/x.quillodesk`, file('1', 'legacy copy'));
    shell.writeFile(`${LEGACY}/y.quillodesk`, file('2', 'only legacy'));
    const first = await loadProjectFolder();
    expect(first.records.map((r) => r.name)).toEqual(['legacy copy', 'only legacy']);
    expect(snapshotProjectFiles(first.records, first.folder).size).toBe(0);

    // Later starts: the projects folder exists, the earlier one is left alone.
    shell.writeFile(`${PROJECTS}/x.zoqapp`, file('1', 'projects copy'));
    const again = await loadProjectFolder();
    expect(again.records.map((r) => r.name)).toEqual(['projects copy']);
    expect(shell.list(LEGACY)).toEqual(['x.quillodesk', 'y.quillodesk']);
  });

  it('tracks files under the names they were found under', async () => {
    shell.writeFile(`${PROJECTS}/Copy of budget.zoqapp`, file('1', 'Budget.jsx'));
    const loaded = await loadProjectFolder();
    expect([...snapshotProjectFiles(loaded.records, loaded.folder)]).toEqual([['1', 'Copy of budget.zoqapp']]);
  });

  it('removes temporary files a crash left behind', async () => {
    shell.writeFile(`${PROJECTS}/.a.zoqapp.k3j9.tmp`, '{"half');
    shell.writeFile(`${PROJECTS}/a.zoqapp`, file('1', 'a'));
    await (await loadProjectFolder()).leftoversRemoved;
    expect(shell.list(PROJECTS)).toEqual(['a.zoqapp']);
  });
});

describe('write passes', () => {
  const names = () => shell.list(PROJECTS);
  const read = (name: string) => JSON.parse(shell.readFile(`${PROJECTS}/${name}`)!);
  const writes = () => shell.calls.filter((c) => c.command === 'fs.writeTextFile').length;

  it('writes every record, then only what changed (apart from sharedAt)', async () => {
    const list = [record('1', 'a.jsx', { categoryId: 'cat-fun' }), record('2', 'b.jsx')];
    const contents = new Map<string, string>();
    const first = await save(list, new Map(), { contents });
    expect(names()).toEqual(['a.zoqapp', 'b.zoqapp']);
    expect(read('a.zoqapp').category).toEqual({ name: 'Fun', tint: 'blush' });
    expect([...first.known]).toEqual([
      ['1', 'a.zoqapp'],
      ['2', 'b.zoqapp'],
    ]);

    const before = writes();
    const changed = [list[0], { ...list[1], code: 'new' }];
    await save(changed, first.known, { contents, now: '2026-09-09T00:00:00.000Z' });
    expect(writes() - before).toBe(1);
    expect(read('b.zoqapp').code).toBe('new');
    expect(read('a.zoqapp').sharedAt).toBe('2026-02-02T00:00:00.000Z');
  });

  it('rewrites files whose category was renamed', async () => {
    const list = [record('1', 'a.jsx', { categoryId: 'cat-fun' }), record('2', 'b.jsx')];
    const contents = new Map<string, string>();
    const { known } = await save(list, new Map(), { contents });
    const before = writes();
    const renamed = categoriesById(DEFAULT_CATEGORIES.map((c) => (c.id === 'cat-fun' ? { ...c, name: 'Games' } : c)));
    await saveProjects(list, known, renamed, { contents });
    expect(writes() - before).toBe(1);
    expect(read('a.zoqapp').category.name).toBe('Games');
  });

  it('writes through a temporary file in the same folder', async () => {
    await save([record('1', 'a.jsx')], new Map());
    const write = shell.calls.find((c) => c.command === 'fs.writeTextFile')!;
    expect(write.args.path).toMatch(/^\/home\/me\/Documents\/ZOQ Apps Projects\/\.a\.zoqapp\.[a-z0-9]+\.tmp$/);
    const rename = shell.calls.find((c) => c.command === 'fs.rename')!;
    expect(rename.args).toEqual({ oldPath: write.args.path, newPath: `${PROJECTS}/a.zoqapp` });
  });

  it('renames a renamed canvas and removes a deleted one in one pass', async () => {
    const a = record('1', 'a.jsx');
    const b = record('2', 'b.jsx');
    const { known } = await save([a, b], new Map());
    const result = await save([{ ...a, name: 'renamed.jsx' }], known);
    expect(names()).toEqual(['renamed.zoqapp']);
    expect([...result.known]).toEqual([['1', 'renamed.zoqapp']]);
    expect([...result.removed]).toEqual(['2']);
  });

  it.each([
    ['a case-sensitive file system', false, ['Sales.zoqapp']],
    ['a case-folding file system', true, ['Sales.zoqapp']],
  ])('renames "sales" to "Sales" on %s without a stale file', async (_label, foldsCase, expected) => {
    shell.uninstall();
    shell = installFakeShell({ home: '/home/me', foldsCase });
    const r = record('1', 'sales');
    const { known } = await save([r], new Map(), { foldsCase });
    await save([{ ...r, name: 'Sales' }], known, { foldsCase });
    expect(names()).toEqual(expected);
    expect(read(expected[0]).name).toBe('Sales');
  });

  it('deleting the first of "Sales"/"sales" leaves the second under the plain name and no stale file', async () => {
    const first = record('1', 'Sales');
    const second = record('2', 'sales');
    const { known } = await save([first, second], new Map());
    expect(names()).toEqual(['Sales.zoqapp', 'sales (2).zoqapp']);
    await save([second], known);
    expect(names()).toEqual(['sales.zoqapp']);
    expect(read('sales.zoqapp').id).toBe('2');
  });

  it('on a case-folding system, the second keeps the shared file after the first is deleted', async () => {
    shell.uninstall();
    shell = installFakeShell({ home: '/home/me', foldsCase: true });
    const first = record('1', 'Sales');
    const second = record('2', 'sales');
    const { known } = await save([first, second], new Map(), { foldsCase: true });
    await save([second], known, { foldsCase: true });
    expect(names()).toHaveLength(1);
    expect(read(names()[0]).id).toBe('2');
  });

  it('a name freed by one record can be taken by another in the same pass', async () => {
    const a = record('1', 'x.jsx');
    const b = record('2', 'y.jsx');
    const { known } = await save([a, b], new Map());
    await save([{ ...a, name: 'y.jsx' }, { ...b, name: 'x.jsx' }], known);
    expect(names()).toEqual(['x.zoqapp', 'y.zoqapp']);
    expect(read('x.zoqapp').id).toBe('2');
    expect(read('y.zoqapp').id).toBe('1');
  });

  it('renames a file found under a foreign name instead of leaving a second copy', async () => {
    shell.writeFile(`${PROJECTS}/Copy of a.zoqapp`, serializeProjectFile(record('1', 'a.jsx'), null));
    const loaded = await loadProjectFolder();
    const known = snapshotProjectFiles(loaded.records, loaded.folder);
    await save(loaded.records as CanvasRecord[], known);
    expect(names()).toEqual(['a.zoqapp']);
  });

  it('goes on past a failed write, keeping the failed record its old file', async () => {
    const list = [record('1', 'a.jsx'), record('2', 'b.jsx'), record('3', 'c.jsx')];
    const { known } = await save(list, new Map());
    shell.failWhen((command, args) => command === 'fs.writeTextFile' && String(args.path).includes('.B2.zoqapp'));
    const next = [{ ...list[0], code: 'x' }, { ...list[1], name: 'B2.jsx' }, { ...list[2], code: 'z' }];
    const result = await save(next, known);
    expect(result.failures.map((f) => [f.id, f.file])).toEqual([['2', 'B2.zoqapp']]);
    expect(names()).toEqual(['a.zoqapp', 'b.zoqapp', 'c.zoqapp']);
    expect(read('c.zoqapp').code).toBe('z');
    expect(result.known.get('2')).toBe('b.zoqapp');
    expect([...result.written].sort()).toEqual(['1', '3']);
    // No temporary file is left behind.
    expect(names().some((n) => n.endsWith('.tmp'))).toBe(false);
  });

  it('keeps trying to remove a file whose removal failed', async () => {
    const a = record('1', 'a.jsx');
    const { known } = await save([a], new Map());
    const stop = shell.failWhen((command) => command === 'fs.remove');
    const failed = await save([], known);
    expect(failed.known.get('1')).toBe('a.zoqapp');
    expect(failed.removed.size).toBe(0);
    stop();
    const retried = await save([], failed.known);
    expect(names()).toEqual([]);
    expect([...retried.removed]).toEqual(['1']);
  });

  it('recreates the folder when it was removed meanwhile', async () => {
    const { known } = await save([record('1', 'a.jsx')], new Map());
    shell.remove(PROJECTS);
    await save([record('1', 'a.jsx'), record('2', 'b.jsx')], known);
    expect(names()).toContain('b.zoqapp');
  });

  it('real records end up as files the loader reads back', async () => {
    const list = [createCanvasRecord('One.jsx', 'x', { source: 'paste' }), { ...createCanvasRecord('Two.html', '<p>', { source: 'file' }), id: '99' }];
    await save(list, new Map());
    const loaded = await loadProjectFolder();
    expect(loaded.records.map(({ category: _category, _file, ...r }) => r).sort((a, b) => a.id.localeCompare(b.id))).toEqual(
      [...list].sort((a, b) => a.id.localeCompare(b.id)),
    );
  });
});
