import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { trackEvent } from '../analytics/analytics';
import { CANVAS_LIST_KEY, EDITOR_DRAFT_KEY } from '../library/canvasStorage';
import { CATEGORIES_KEY, DEFAULT_CATEGORIES } from '../library/categories';
import { serializeShareFile } from '../sharing/shareFile';
import { installFakeShell, type FakeShell } from '../testing/fakeShell';
import { useCanvasStore, type CanvasStore } from './useCanvasStore';

vi.mock('../analytics/analytics', () => ({ trackEvent: vi.fn() }));
const track = vi.mocked(trackEvent);

const PROJECTS = '/home/me/Documents/ZOQ Apps Projects';
let shell: FakeShell;
let consoleError: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  localStorage.clear();
  track.mockClear();
  shell = installFakeShell({ home: '/home/me' });
  consoleError = vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  // A store left mounted would go on writing into the next case's storage.
  cleanup();
  shell.uninstall();
  consoleError.mockRestore();
});

const prepared = (code: string) => `/*prepared*/${code}`;

async function mountStore(options: { ensureImports?: (code: string) => string } = { ensureImports: prepared }) {
  const hook = renderHook(() => useCanvasStore(options));
  // The folder merge and the open-file listener are set up after mount; a merge that lands
  // during a test would take over its library.
  await waitFor(() => expect(shell.listenerCount('open-file')).toBe(1));
  await waitFor(() => expect(hook.result.current.libraryMerged).toBe(true));
  await act(async () => {
    await new Promise((r) => setTimeout(r, 10));
  });
  return hook;
}

type Hook = Awaited<ReturnType<typeof mountStore>>;
const store = (hook: Hook): CanvasStore => hook.result.current;

async function newCanvas(hook: Hook, code: string, name = 'x', category: string | null = null) {
  act(() => store(hook).startNewFile(code));
  act(() => store(hook).saveNewFile(name, category));
  return store(hook).canvases[store(hook).canvases.length - 1];
}

function events(name: string) {
  return track.mock.calls.filter(([event]) => event === name).map(([, props]) => props);
}

const shareText = (name: string, code: string, category?: { name: string; tint: string }) =>
  serializeShareFile(
    { name, code, packaging: { appName: 'Shared', windowTitle: 'Shared W', bundleId: 'com.x.shared', iconPath: 'C:\\Users\\sender\\icon.png' } },
    { category },
  );

describe('start', () => {
  it('opens the editor on a draft found at start, and removes the draft when it closes', async () => {
    localStorage.setItem(EDITOR_DRAFT_KEY, 'draft text');
    localStorage.setItem(CANVAS_LIST_KEY, JSON.stringify([{ id: '5', name: 'a.jsx', code: 'a' }]));
    const hook = await mountStore();
    expect(store(hook)).toMatchObject({ editCode: 'draft text', isEditing: true, draftRestored: true });
    expect(store(hook).activeFile?.id).toBe('5');
    act(() => store(hook).cancelNewFile());
    expect(store(hook)).toMatchObject({ editCode: '', isEditing: false, draftRestored: false });
    expect(localStorage.getItem(EDITOR_DRAFT_KEY)).toBeNull();
  });

  it('starts with the six default categories and no canvas', async () => {
    const hook = await mountStore();
    expect(store(hook).categories).toEqual(DEFAULT_CATEGORIES);
    expect(store(hook).activeFile).toBeNull();
    expect(JSON.parse(localStorage.getItem(CATEGORIES_KEY)!)).toEqual(DEFAULT_CATEGORIES);
  });

  it("takes the folder's canvases over the browser list", async () => {
    localStorage.setItem(CANVAS_LIST_KEY, JSON.stringify([{ id: '5', name: 'stale.jsx', code: 'a' }]));
    shell.writeFile(
      `${PROJECTS}/f.zoqapp`,
      JSON.stringify({ schema: 'quillo-desk/canvas@1', id: '7', name: 'from folder.jsx', code: 'f', category: { name: 'Travel', tint: 'sky' } }),
    );
    const hook = await mountStore();
    await waitFor(() => expect(store(hook).canvases.map((c) => c.name)).toEqual(['from folder.jsx']));
    const travel = store(hook).categories.find((c) => c.name === 'Travel')!;
    expect(store(hook).canvases[0].categoryId).toBe(travel.id);
    // Stored once the merged list has been shown.
    await waitFor(() => expect(JSON.parse(localStorage.getItem(CANVAS_LIST_KEY)!)[0].name).toBe('from folder.jsx'));
  });
});

describe('exports', () => {
  it('exports through the save dialog', async () => {
    const hook = await mountStore();
    const a = await newCanvas(hook, 'a', 'A');
    await expect(store(hook).exportCanvas('nope')).resolves.toBe(false);
    shell.dialogs.save.push('/home/me/A.jsx');
    await expect(store(hook).exportCanvas(a.id)).resolves.toBe(true);
    expect(shell.readFile('/home/me/A.jsx')).toBe(a.code);
    expect(events('canvas_exported')).toEqual([{ size: 'xs' }]);

    await expect(store(hook).exportCanvas(a.id)).resolves.toBe(false);
    shell.dialogs.save.push('/nowhere/A.jsx');
    await expect(store(hook).exportCanvas(a.id)).resolves.toBe(false);
    expect(consoleError).toHaveBeenCalledWith('Failed to export canvas:', expect.stringContaining('could not write'));
    expect(events('canvas_exported')).toHaveLength(1);
  });
});

describe('opening roads', () => {
  it('open-file imports a share file in any case of its extension; the test for an equal canvas uses the shared code as parsed', async () => {
    const hook = await mountStore();
    shell.writeFile('/home/me/Budget.ZOQAPP', shareText('Budget.jsx', 'export default 1;'));
    await act(() => shell.emit('open-file', '/home/me/Budget.ZOQAPP'));
    await waitFor(() => expect(store(hook).canvases).toHaveLength(1));
    const imported = store(hook).canvases[0];
    expect(imported).toMatchObject({ name: 'Budget.jsx', code: prepared('export default 1;'), source: 'import' });
    expect(imported.packaging).toEqual({ appName: 'Shared', windowTitle: 'Shared W', bundleId: 'com.x.shared', iconPath: null });

    // The stored code went through preparation, so it no longer equals the shared code.
    await act(() => shell.emit('open-file', '/home/me/Budget.ZOQAPP'));
    await waitFor(() => expect(store(hook).canvases).toHaveLength(2));
    expect(events('canvas_loaded')).toEqual([
      { source: 'file-association-quillodesk', size: 'xs' },
      { source: 'file-association-quillodesk', size: 'xs' },
    ]);
  });

  it('open-file dedups against the stored name and code', async () => {
    const hook = await mountStore({ ensureImports: (c) => c });
    shell.writeFile('/home/me/a.zoqapp', shareText('A.jsx', 'same code'));
    await act(() => shell.emit('open-file', '/home/me/a.zoqapp'));
    await waitFor(() => expect(store(hook).canvases).toHaveLength(1));
    act(() => store(hook).startNewFile('other'));
    await act(() => shell.emit('open-file', '/home/me/a.zoqapp'));
    await waitFor(() => expect(store(hook).isEditing).toBe(false));
    expect(store(hook).canvases).toHaveLength(1);
    expect(store(hook).activeFile?.name).toBe('A.jsx');
    expect(events('canvas_loaded').map((p) => p!.source)).toEqual(['file-association-quillodesk', 'file-association-quillodesk-deduped']);

    shell.dialogs.open.push('/home/me/a.zoqapp');
    await act(() => store(hook).handleLoadClick());
    expect(store(hook).canvases).toHaveLength(2);
    expect(events('canvas_loaded').at(-1)).toEqual({ source: 'dialog-desktop-quillodesk', size: 'xs' });
  });

  it('a non-canvas file name opens as a plain canvas, even holding share-file text', async () => {
    const hook = await mountStore();
    const text = shareText('Budget.jsx', 'x');
    shell.writeFile('/home/me/budget.json', text);
    await act(() => shell.emit('open-file', '/home/me/budget.json'));
    await waitFor(() => expect(store(hook).canvases).toHaveLength(1));
    expect(store(hook).canvases[0]).toMatchObject({ name: 'budget.json', source: 'file', code: prepared(text) });
    expect(events('canvas_loaded')).toEqual([{ source: 'file-association', size: 'xs' }]);
  });

  it.each([
    ['a missing file', '/home/me/missing.jsx', () => undefined],
    ['a share file that does not parse', '/home/me/bad.zoqapp', () => shell.writeFile('/home/me/bad.zoqapp', '[]')],
    ['a folder', '/home/me', () => undefined],
  ])('open-file with %s writes its console text only', async (_label, path, arrange) => {
    arrange();
    const hook = await mountStore();
    await act(() => shell.emit('open-file', path));
    await waitFor(() => expect(consoleError).toHaveBeenCalledWith('Failed to open file from argument:', expect.anything()));
    expect(store(hook).canvases).toEqual([]);
    expect(events('canvas_loaded')).toEqual([]);
  });

  it('Load: a cancelled dialog opens nothing; a plain file becomes a canvas; a failure is logged', async () => {
    const hook = await mountStore();
    await act(() => store(hook).handleLoadClick());
    expect(store(hook).canvases).toEqual([]);

    shell.writeFile('/home/me/Page.htm', '<html><body>x</body></html>');
    shell.dialogs.open.push('/home/me/Page.htm');
    await act(() => store(hook).handleLoadClick());
    expect(store(hook).canvases[0]).toMatchObject({ name: 'Page.htm', code: '<html><body>x</body></html>', source: 'file' });
    expect(events('canvas_loaded')).toEqual([{ source: 'dialog-desktop', size: 'xs' }]);

    shell.writeBytes('/home/me/latin1.jsx', new Uint8Array([0xe9]));
    shell.dialogs.open.push('/home/me/latin1.jsx');
    await act(() => store(hook).handleLoadClick());
    expect(consoleError).toHaveBeenCalledWith('Failed to open file:', expect.stringContaining('UTF-8'));
    expect(store(hook).canvases).toHaveLength(1);
  });

  it('a dropped file: share files import, others open, the input is reset', async () => {
    const hook = await mountStore();
    const target = { files: [new File([shareText('S.jsx', 'x', { name: 'Fun', tint: 'blush' })], 'S.QuilloDesk')], value: 'C:\\fakepath\\S.QuilloDesk' };
    await act(() => store(hook).handleFileInputChange({ target }));
    expect(target.value).toBe('');
    expect(store(hook).canvases[0]).toMatchObject({ name: 'S.jsx', categoryId: 'cat-fun', source: 'import' });

    await act(() => store(hook).handleFileInputChange({ target: { files: [new File(['abc'], 'drop.tsx')], value: 'x' } }));
    expect(store(hook).canvases[1]).toMatchObject({ name: 'drop.tsx', source: 'file' });
    expect(events('canvas_loaded')).toEqual([
      { source: 'dialog-web-quillodesk', size: 'xs' },
      { source: 'dialog-web', size: 'xs' },
    ]);

    await act(() => store(hook).handleFileInputChange({ target: { files: [new File(['{'], 'bad.zoqapp')] } }));
    expect(consoleError).toHaveBeenCalledWith('Failed to open file:', expect.any(Error));
    await act(() => store(hook).handleFileInputChange({ target: { files: [] } }));
    expect(store(hook).canvases).toHaveLength(2);
  });

  it('an open-file of a canvas equal to one in the library closes the editor and ends the draft note', async () => {
    shell.writeFile('/home/me/a.zoqapp', shareText('A.jsx', 'same code'));
    localStorage.setItem(CANVAS_LIST_KEY, JSON.stringify([{ id: '5', name: 'A.jsx', code: 'same code' }]));
    localStorage.setItem(EDITOR_DRAFT_KEY, 'draft text');
    const hook = await mountStore();
    expect(store(hook)).toMatchObject({ isEditing: true, draftRestored: true });
    await act(() => shell.emit('open-file', '/home/me/a.zoqapp'));
    await waitFor(() => expect(store(hook).isEditing).toBe(false));
    expect(store(hook)).toMatchObject({ editCode: '', draftRestored: false });
    expect(store(hook).activeFile?.id).toBe('5');
    act(() => store(hook).startNewFile());
    expect(store(hook).draftRestored).toBe(false);
  });

  it('stops listening for open-file when unmounted', async () => {
    const hook = await mountStore();
    hook.unmount();
    expect(shell.listenerCount('open-file')).toBe(0);
  });
});

describe('persistence', () => {
  it('stores the draft while the editor is open, and the categories on every change', async () => {
    const hook = await mountStore();
    act(() => store(hook).startNewFile('export default () => null;'));
    expect(localStorage.getItem(EDITOR_DRAFT_KEY)).toBe('export default () => null;');
    act(() => store(hook).saveNewFile('Budget', null));
    expect(localStorage.getItem(EDITOR_DRAFT_KEY)).toBeNull();
    let added!: ReturnType<CanvasStore['addCategory']>;
    act(() => {
      added = store(hook).addCategory('Travel');
    });
    act(() => store(hook).renameCategory(added.id, 'Trips'));
    expect(JSON.parse(localStorage.getItem(CATEGORIES_KEY)!).at(-1).name).toBe('Trips');
  });

  it('writes every change to browser storage and the project folder', async () => {
    const hook = await mountStore();
    const a = await newCanvas(hook, 'a', 'Sales');
    await waitFor(() => expect(shell.list(PROJECTS)).toEqual(['Sales.zoqapp']));
    expect(JSON.parse(localStorage.getItem(CANVAS_LIST_KEY)!)).toEqual([a]);

    act(() => store(hook).renameCanvas(a.id, 'Revenue'));
    await waitFor(() => expect(shell.list(PROJECTS)).toEqual(['Revenue.zoqapp']));
    act(() => store(hook).deleteCanvas(a.id));
    await waitFor(() => expect(shell.list(PROJECTS)).toEqual([]));
  });

  it('writes category renames into the files of its canvases', async () => {
    const hook = await mountStore();
    await newCanvas(hook, 'a', 'A', 'cat-fun');
    await waitFor(() => expect(shell.list(PROJECTS)).toEqual(['A.zoqapp']));
    act(() => store(hook).renameCategory('cat-fun', 'Games'));
    await waitFor(() => expect(JSON.parse(shell.readFile(`${PROJECTS}/A.zoqapp`)!).category).toEqual({ name: 'Games', tint: 'blush' }));
  });

  it('logs "Failed to save projects to disk:" for a write that fails', async () => {
    const hook = await mountStore();
    shell.failWhen((command) => command === 'fs.writeTextFile');
    await newCanvas(hook, 'a', 'A');
    await waitFor(() => expect(consoleError).toHaveBeenCalledWith('Failed to save projects to disk:', expect.anything()));
  });

  it('a canvas opened before the folder has been read survives the merge', async () => {
    shell.writeFile(`${PROJECTS}/old.zoqapp`, JSON.stringify({ schema: 'quillo-desk/canvas@1', id: '1', name: 'old.jsx', code: 'o' }));
    shell.writeFile('/home/me/new.jsx', 'n');
    const release = shell.holdWhen((command) => command === 'fs.readDir');
    const hook = renderHook(() => useCanvasStore({ ensureImports: prepared }));
    await waitFor(() => expect(shell.listenerCount('open-file')).toBe(1));
    await act(() => shell.emit('open-file', '/home/me/new.jsx'));
    await waitFor(() => expect(store(hook).canvases).toHaveLength(1));
    await act(async () => release());
    await waitFor(() => expect(store(hook).canvases.map((c) => c.name).sort()).toEqual(['new.jsx', 'old.jsx']));
    await waitFor(() => expect(shell.list(PROJECTS)).toEqual(['new.zoqapp', 'old.zoqapp']));
  });
});
