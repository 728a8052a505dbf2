// What packaged apps keep: the shared-folder log between two installations (two homes, one
// folder a sync service would give them), the key-value store, caches per bundle id, and the
// window icon stamped into the executable.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { buildDir, inPage, makeSandbox, type Program, type Sandbox } from './lib/session';
import { icoOf, makeApp, solidPng, startApp } from './lib/runtimeApp';


const manifest = (bundleId: string) => JSON.stringify({ appName: 'Team board', bundleId, canvasCode: 'export default () => <h1>Board</h1>;' });

/** Runs `body` (an async function of `shared` and `storage`) against the page's data APIs. */
const withApis = <T>(p: Program, body: string, ...args: unknown[]) =>
  inPage<T>(p.browser, `(...a) => (${body})(window.quilloDesk.shared, window.quilloDesk.storage, ...a)`, ...args);

/** A dialog-answer file: the open dialog answers `folder`. */
function dialogAnswers(box: Sandbox, folder: string): Record<string, string> {
  const file = path.join(box.root, 'answers.json');
  writeFileSync(file, JSON.stringify([{ dialog: 'open', answer: folder }]));
  return { QUILLO_TEST_DIALOG_ANSWERS: file };
}

describe('shared folder between two installations', () => {
  it('each writes only its own log, each sees the other after a re-read, the later write wins', async () => {
    const homeA = makeSandbox();
    const homeB = makeSandbox();
    const common = path.join(homeA.root, 'OneDrive', 'team');
    mkdirSync(common, { recursive: true });
    writeFileSync(path.join(common, 'readme.txt'), 'not a log');

    const a = await startApp(homeA, makeApp(homeA, 'Board', manifest('e2e.board')), dialogAnswers(homeA, common));
    const b = await startApp(homeB, makeApp(homeB, 'Board', manifest('e2e.board')), dialogAnswers(homeB, common));
    for (const p of [a, b]) expect(await withApis(p, 'async (shared) => shared.chooseFolder()')).toBe(common);

    await withApis(a, `async (shared) => { await shared.put('notes', 'alpha', { text: 'from A' }); await shared.put('notes', 'gamma', 1); }`);
    await withApis(b, `async (shared) => { await shared.put('notes', 'beta', { text: 'from B' }); await shared.del('notes', 'gamma'); }`);
    // B writes alpha after A did: B's entry is the later one.
    await withApis(b, `async (shared) => { await new Promise((r) => setTimeout(r, 5)); await shared.put('notes', 'alpha', { text: 'from B' }); }`);

    const expected = [{ id: 'alpha', text: 'from B' }, { id: 'beta', text: 'from B' }];
    // The order of the records follows the folder's listing order.
    const listed = `async (shared) => (await shared.list('notes')).sort((x, y) => (x.id < y.id ? -1 : 1))`;
    expect(await withApis(a, listed)).toEqual(expected);
    expect(await withApis(b, listed)).toEqual(expected);

    const ids = await Promise.all([a, b].map((p) => withApis<string>(p, `async (_s, storage) => storage.get('__shared_client_id')`)));
    expect(ids[0]).not.toBe(ids[1]);
    const logs = readdirSync(common).filter((n) => n.endsWith('.jsonl')).sort();
    expect(logs).toEqual(ids.map((id) => `${id}.jsonl`).sort());
    for (const id of ids) {
      const lines = readFileSync(path.join(common, `${id}.jsonl`), 'utf8').trimEnd().split('\n').map((l) => JSON.parse(l));
      expect(new Set(lines.map((l) => l.client))).toEqual(new Set([id]));
      expect(Object.keys(lines[0])).toEqual(['ts', 'client', 'seq', 'op', 'collection', 'id', ...(lines[0].op === 'put' ? ['record'] : [])]);
    }

    // The folder and the client id stay in the app's store across a restart.
    await a.close();
    const again = await startApp(homeA, path.join(homeA.root, 'Board', 'ZOQ Apps Runtime'));
    expect(await withApis(again, `async (shared, storage) => [await shared.folder(), await storage.get('__shared_client_id')]`)).toEqual([common, ids[0]]);

    // Another app (another bundle id) on the same machine has a store of its own.
    const other = await startApp(homeA, makeApp(homeA, 'Other', manifest('e2e.other')));
    expect(await withApis(other, `async (shared, storage) => [await shared.folder(), await storage.keys()]`)).toEqual([null, []]);
  }, 300_000);

  it('a folder that does not exist is made; one that cannot hold the log rejects writes; a large log merges', async () => {
    const box = makeSandbox();
    const app = await startApp(box, makeApp(box, 'Board', manifest('e2e.board')));
    const made = path.join(box.home, 'Sync', 'new', 'deeper');
    expect(await withApis(app, `async (shared, _s, dir) => shared.configure(dir)`, made)).toBe(made);
    expect(readdirSync(made)).toEqual([]);

    const tryPut = `async (shared, _s, dir) => { await shared.configure(dir); return shared.put('c', 'i', 1).then(() => 'written', (e) => String(e)); }`;
    // A file where the folder should be.
    const notAFolder = path.join(box.home, 'Sync', 'notes.txt');
    writeFileSync(notAFolder, 'a file');
    expect(await withApis<string>(app, tryPut, notAFolder)).toContain('could not write');
    if (process.getuid?.() !== 0) {
      const readOnly = path.join(box.home, 'Sync', 'locked');
      mkdirSync(readOnly, { recursive: true, mode: 0o555 });
      expect(await withApis<string>(app, tryPut, readOnly)).toContain('could not write');
    }

    const big = path.join(box.home, 'Sync', 'big');
    mkdirSync(big, { recursive: true });
    const lines: string[] = [];
    for (let i = 0; i < 100_000; i++) lines.push(JSON.stringify({ ts: i, client: 'peer', seq: i + 1, op: 'put', collection: 'rows', id: `r${i % 5000}`, record: { i } }));
    writeFileSync(path.join(big, 'peer.jsonl'), lines.join('\n') + '\n{"ts":1,"cli');
    const merged = await withApis<{ count: number; last: unknown; ms: number }>(app, `async (shared, _s, dir) => {
      await shared.configure(dir);
      const t0 = performance.now();
      const rows = await shared.list('rows');
      return { count: rows.length, last: rows[rows.length - 1], ms: performance.now() - t0 };
    }`, big);
    expect(merged.count).toBe(5000);
    expect(merged.last).toEqual({ id: 'r4999', i: 99_999 });
    console.log(`shared folder: 100,000 lines merged in ${merged.ms.toFixed(0)} ms`);
  }, 300_000);
});

describe('what each app keeps apart', () => {
  it('Cache API data of one app is not visible to another', async () => {
    const box = makeSandbox();
    // The page keeps its compiled canvas in a cache of its own beside the canvas's.
    const canvasCaches = `(await caches.keys()).filter((name) => name !== 'quillo-compiled-canvas')`;
    const put = `async () => { const c = await caches.open('e2e'); await c.put('https://cached.invalid/one', new Response('one')); return ${canvasCaches}; }`;
    const keys = `async () => ${canvasCaches}`;
    const first = await startApp(box, makeApp(box, 'One', manifest('a.b.one')));
    expect(await inPage(first.browser, put)).toEqual(['e2e']);
    await first.close();
    const other = await startApp(box, makeApp(box, 'Two', manifest('a.b.two')));
    expect(await inPage(other.browser, keys)).toEqual([]);
    await other.close();
    const same = await startApp(box, makeApp(box, 'One again', manifest('a.b.one')));
    expect(await inPage(same.browser, keys)).toEqual(['e2e']);
    expect(readdirSync(path.join(box.env.XDG_CACHE_HOME, 'a.b.one'))).toContain('EBWebView');
  }, 300_000);

  it('the window icon is the one rcedit stamped into the executable', async () => {
    const box = makeSandbox();
    const exe = makeApp(box, 'Iconic', JSON.stringify({ appName: 'Iconic app', bundleId: 'e2e.icon', canvasCode: 'export default () => <h1>Icon</h1>;' }));
    const ico = path.join(box.root, 'icon.ico');
    writeFileSync(ico, icoOf(solidPng(48, [29, 78, 216, 255]), 48));
    execFileSync(path.join(buildDir, 'workbench', 'tools', 'rcedit.exe'), [exe, '--set-icon', ico]);
    const app = await startApp(box, exe);
    await app.browser.waitUntil(async () => (await app.browser.getTitle()) === 'Iconic app', { timeout: 30_000 });

    const icon = await windowIcon('Iconic app');
    expect(icon.slice(0, 2)).toEqual([48, 48]);
    // ARGB as the window manager reads it: opaque blue.
    expect(icon[2]! >>> 0).toBe(0xff1d4ed8);
  });
});

/** The X window titled `title`: the first values of its _NET_WM_ICON (width, height, pixels). */
async function windowIcon(title: string): Promise<number[]> {
  let values: number[] = [];
  const deadline = Date.now() + 15_000;
  while (Date.now() < deadline) {
    const tree = execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' });
    for (const line of tree.split('\n')) {
      const m = /^\s*(0x[0-9a-f]+) "([^"]*)"/.exec(line);
      if (!m || m[2] !== title) continue;
      const prop = execFileSync('xprop', ['-id', m[1]!, '-notype', '32c', '_NET_WM_ICON'], { encoding: 'utf8' });
      const numbers = prop.split('=')[1]?.split(',').map((v) => Number(v.trim())) ?? [];
      if (numbers.length > 2) values = numbers.slice(0, 3);
    }
    if (values.length) return values;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`no window "${title}" with an icon`);
}
