import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '../testing/fakeShell';
import {
  OPEN_CANVAS_FILTERS,
  baseName,
  containingFolder,
  openExternal,
  pickPngIcon,
  readBrowserFile,
  readCanvasFile,
  revealInFolder,
  saveTextFile,
  showOpenCanvasDialog,
  showSaveDialog,
} from './platform';

let shell: FakeShell;
beforeEach(() => {
  shell = installFakeShell({ home: '/home/me' });
});
afterEach(() => shell.uninstall());

const lastCall = (command: string) => [...shell.calls].reverse().find((call) => call.command === command);

describe('baseName', () => {
  it.each([
    ['C:\\Users\\me\\Desktop\\a.jsx', 'a.jsx'],
    ['/home/me/a.jsx', 'a.jsx'],
    ['a.jsx', 'a.jsx'],
    ['/mixed\\dir/b.tsx', 'b.tsx'],
  ])('%s -> %s', (path, expected) => expect(baseName(path)).toBe(expected));
});

describe('reading canvas files', () => {
  it('gives the base name and the whole text', async () => {
    shell.writeFile('/home/me/Budget.jsx', 'export default 1;\n');
    await expect(readCanvasFile('/home/me/Budget.jsx')).resolves.toEqual({ name: 'Budget.jsx', code: 'export default 1;\n' });
  });

  it.each([
    ['a missing file', () => undefined, 'No such file'],
    ['a file that is not UTF-8', () => shell.writeBytes('/home/me/x.jsx', new Uint8Array([0xff, 0xfe, 0x41])), 'not valid UTF-8'],
  ])('rejects %s with the module error', async (_label, arrange, text) => {
    arrange();
    await expect(readCanvasFile('/home/me/x.jsx')).rejects.toMatch(text);
  });

  it('reads a browser file object by its own name', async () => {
    const file = new File(['<p>é</p>'], 'drop.html');
    await expect(readBrowserFile(file)).resolves.toEqual({ name: 'drop.html', code: '<p>é</p>' });
  });
});

describe('dialogs', () => {
  it('opens one canvas file with the four filters in order', async () => {
    shell.dialogs.open.push('/home/me/a.jsx');
    await expect(showOpenCanvasDialog()).resolves.toBe('/home/me/a.jsx');
    expect(lastCall('dialog.open')!.args).toEqual({ multiple: false, directory: false, filters: OPEN_CANVAS_FILTERS });
    expect(OPEN_CANVAS_FILTERS.map((f) => f.name)).toEqual(['ZOQ Apps files', 'ZOQ Apps share', 'HTML pages', 'React components']);
    expect(OPEN_CANVAS_FILTERS[0].extensions).toEqual(['jsx', 'js', 'tsx', 'ts', 'txt', 'html', 'htm', 'zoqapp', 'quillodesk']);
  });

  it('gives null for cancelled dialogs', async () => {
    await expect(showOpenCanvasDialog()).resolves.toBeNull();
    await expect(pickPngIcon()).resolves.toBeNull();
    await expect(showSaveDialog('a.jsx')).resolves.toBeNull();
    await expect(saveTextFile('a.jsx', 'text')).resolves.toBeNull();
    expect(shell.calls.some((call) => call.command === 'fs.writeTextFile')).toBe(false);
  });

  it('passes a dialog failure on', async () => {
    shell.dialogs.open.push(new Error('dialog.open: no display'));
    await expect(showOpenCanvasDialog()).rejects.toBe('dialog.open: no display');
  });

  it('picks a PNG icon with the one filter', async () => {
    shell.dialogs.open.push('/home/me/icon.png');
    await expect(pickPngIcon()).resolves.toBe('/home/me/icon.png');
    expect(lastCall('dialog.open')!.args.filters).toEqual([{ name: 'PNG icon', extensions: ['png'] }]);
  });

  it.each([
    ['Budget.zoqapp', [{ name: 'ZOQ Apps share', extensions: ['zoqapp', 'quillodesk'] }]],
    ['Old.QUILLODESK', [{ name: 'ZOQ Apps share', extensions: ['zoqapp', 'quillodesk'] }]],
    ['Budget-data.json', []],
    ['README', []],
    ['Budget.jsx', [{ name: 'React Components', extensions: ['jsx', 'js', 'tsx', 'ts', 'txt'] }]],
    ['notes.TXT', [{ name: 'React Components', extensions: ['jsx', 'js', 'tsx', 'ts', 'txt'] }]],
    ['Page.HTML', [{ name: 'HTML pages', extensions: ['html', 'htm'] }]],
  ])('saves %s with filters %j', async (name, filters) => {
    await showSaveDialog(name);
    expect(lastCall('dialog.save')!.args).toEqual({ defaultPath: name, filters });
  });

  it('proposes a name without "/" and NUL, which would name a folder or end the path', async () => {
    await showSaveDialog('a/b\u0000c.jsx');
    expect(lastCall('dialog.save')!.args.defaultPath).toBe('a_b_c.jsx');
  });

  it('writes after the dialog and returns the name the user chose', async () => {
    shell.dialogs.save.push('/home/me/Desktop/Other name.jsx');
    shell.mkdir('/home/me/Desktop');
    await expect(saveTextFile('Budget.jsx', 'code ✓')).resolves.toBe('Other name.jsx');
    expect(shell.readFile('/home/me/Desktop/Other name.jsx')).toBe('code ✓');
  });

  it('passes a write failure on', async () => {
    shell.dialogs.save.push('/nowhere/a.jsx');
    await expect(saveTextFile('a.jsx', 'x')).rejects.toMatch('could not write');
  });
});

describe('the system shell', () => {
  it('opens addresses', async () => {
    await openExternal('https://example.com/help');
    expect(shell.opened).toEqual(['https://example.com/help']);
  });

  it.each([
    ['/home/me/out/App-setup.exe', '/home/me/out'],
    ['C:\\Users\\me\\out\\App-setup.exe', 'C:\\Users\\me\\out'],
    ['App-setup.exe', ''],
  ])('the folder of %s is %j', (path, folder) => expect(containingFolder(path)).toBe(folder));

  it('reveals the folder holding a file', async () => {
    shell.mkdir('/home/me/out');
    await revealInFolder('/home/me/out/App-setup.exe');
    expect(shell.opened).toEqual(['/home/me/out']);
  });

  it('does nothing for an empty path and refuses a folder that does not exist or is a file', async () => {
    await revealInFolder('');
    await revealInFolder(null);
    shell.writeFile('/home/me/file', 'x');
    await expect(revealInFolder('/home/me/missing/a.exe')).rejects.toThrow('not an existing folder');
    await expect(revealInFolder('/home/me/file/a.exe')).rejects.toThrow('not an existing folder');
    expect(shell.opened).toEqual([]);
  });

  it('passes the shell refusal of a one-segment path on', async () => {
    await expect(revealInFolder('App-setup.exe')).rejects.toMatch('empty');
  });
});
