import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { CANVAS_FILE_EXTENSIONS } from '../library/canvasFile';
import { CANVAS_LIST_KEY } from '../library/canvasStorage';
import { MAX_PROJECT_FILE_BYTES, PROJECTS_FOLDER_NAME, readProjectsFolderList } from '../library/projectFolder';
import { installFakeShell, type FakeShell } from '../testing/fakeShell';
import { listReadScript, takeStartedListRead } from './listReadScript';

const PROJECTS = '/home/me/Documents/ZOQ Apps Projects';
const file = (id: string, name: string) => JSON.stringify({ schema: 'quillo-desk/canvas@1', id, name, code: 'c', createdAt: `2026-01-0${id}T00:00:00.000Z` });

let shell: FakeShell;
beforeEach(() => {
  localStorage.clear();
  shell = installFakeShell({ home: '/home/me' });
  shell.writeFile(`${PROJECTS}/a.zoqapp`, file('2', 'a.jsx'));
  shell.writeFile(`${PROJECTS}/b.zoqapp`, file('1', 'b.jsx'));
});
afterEach(() => {
  takeStartedListRead();
  shell.uninstall();
});

/** The script as the page's head runs it. */
const runScript = () => new Function(listReadScript())();

describe("the list read sent by the page's head script", () => {
  it("sends the early read's call and the documents folder's, whose answers the list is made of without asking again", async () => {
    runScript();
    expect(shell.calls).toEqual([
      {
        command: 'fs.readTextFiles',
        args: { path: PROJECTS_FOLDER_NAME, extensions: [...CANVAS_FILE_EXTENSIONS], maxBytes: MAX_PROJECT_FILE_BYTES, omitFields: ['code'], baseDir: 'document' },
      },
      { command: 'path.documentDir', args: {} },
    ]);
    const started = takeStartedListRead();
    expect(takeStartedListRead()).toBeUndefined();
    const list = await readProjectsFolderList(undefined, started);
    expect(shell.calls).toHaveLength(2);
    // The same list as the page's own read: the same call.
    expect(list).toEqual(await readProjectsFolderList());
    expect(shell.calls.slice(2)).toEqual(shell.calls.slice(0, 2));
    expect(list?.records.map((r) => r.name)).toEqual(['b.jsx', 'a.jsx']);
  });

  it.each([
    ['nothing is stored', null, true],
    ['the stored list is empty', '[]', true],
    ['a list is stored, which is shown instead', JSON.stringify([{ id: '5', name: 'stored.jsx', code: 'a' }]), false],
  ])('when %s: sends the calls %s', (_case, stored, sends) => {
    if (stored !== null) localStorage.setItem(CANVAS_LIST_KEY, stored);
    runScript();
    expect(shell.calls.length > 0).toBe(sends);
    expect(takeStartedListRead() !== undefined).toBe(sends);
  });

  it('outside the shell sends nothing and leaves nothing', () => {
    shell.uninstall();
    runScript();
    expect(takeStartedListRead()).toBeUndefined();
    shell = installFakeShell({ home: '/home/me' });
  });

  it('a read that fails before the entry takes it gives no list, and no unhandled rejection', async () => {
    shell.failWhen((command) => command === 'fs.readTextFiles');
    runScript();
    // A turn for the failure to arrive while nobody listens yet.
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(await readProjectsFolderList(undefined, takeStartedListRead())).toBeNull();
  });

  it("is the read the entry's early start takes", async () => {
    runScript();
    const { startEarlyFolderRead, takeEarlyFolderRead } = await import('./earlyFolderRead');
    startEarlyFolderRead();
    const list = await takeEarlyFolderRead()?.read;
    expect(list?.records).toHaveLength(2);
    expect(shell.calls.map((c) => c.command)).toEqual(['fs.readTextFiles', 'path.documentDir']);
  });
});
