// The workbench's page API from its real page: a few calls of each module, refusals, and
// local files by URL. Dialogs and shell open run on their automation seams.
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildDir, inPage, makeSandbox, startProgram, type Program, type Sandbox } from './lib/session';

let program: Program;
let sandbox: Sandbox;
let answers: string;
let dialogLog: string;
let openLog: string;

// A 1 x 1 PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

const invoke = <T = unknown>(command: string, args: Record<string, unknown> = {}) =>
  inPage<T>(program.browser, `(c, a) => window.__QUILLO__.invoke(c, a)`, command, args);

/** The rejection text of a call that must fail. */
const refusal = (command: string, args: Record<string, unknown> = {}) =>
  inPage<string>(
    program.browser,
    `(c, a) => window.__QUILLO__.invoke(c, a).then(() => 'resolved', (e) => String(e))`,
    command,
    args,
  );

beforeAll(async () => {
  sandbox = makeSandbox();
  answers = path.join(sandbox.root, 'dialog-answers.json');
  dialogLog = path.join(sandbox.root, 'dialogs.log');
  openLog = path.join(sandbox.root, 'opened.log');
  writeFileSync(answers, '[]');
  program = await startProgram({
    sandbox,
    env: { MESA_SHADER_CACHE_DISABLE: 'true', QUILLO_TEST_DIALOG_ANSWERS: answers, QUILLO_TEST_DIALOG_LOG: dialogLog, QUILLO_TEST_SHELL_OPEN_LOG: openLog },
  });
});

afterAll(async () => {
  await program?.close();
  // The web view's helper processes may still be writing their caches as the program ends.
  if (sandbox) rmSync(sandbox.root, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
});

describe('workbench page API', () => {
  it('reads and writes files, folders and bytes', async () => {
    const project = path.join(sandbox.home, 'Documents', 'ZOQ Apps');
    await invoke('fs.mkdir', { path: project, recursive: true });
    await invoke('fs.writeTextFile', { path: path.join(project, 'a.zoqapp'), contents: '{"name":"a"}' });
    await invoke('fs.writeTextFile', { path: 'ZOQ Apps/a.zoqapp', contents: '\n', append: true, baseDir: 'document' });
    expect(readFileSync(path.join(project, 'a.zoqapp'), 'utf8')).toBe('{"name":"a"}\n');
    await invoke('fs.writeFile', { path: path.join(project, 'b.bin'), data: 'AP8Q' });
    expect(await invoke('fs.readFile', { path: path.join(project, 'b.bin') })).toBe('AP8Q');
    await invoke('fs.copyFile', { fromPath: path.join(project, 'b.bin'), toPath: path.join(project, 'c.bin') });
    await invoke('fs.rename', { oldPath: path.join(project, 'c.bin'), newPath: path.join(project, 'd.bin') });
    const entries = await invoke<{ name: string }[]>('fs.readDir', { path: project });
    expect(entries.map((e) => e.name)).toEqual(['a.zoqapp', 'b.bin', 'd.bin']);
    await invoke('fs.remove', { path: project, recursive: true });
    expect(await invoke('fs.exists', { path: project })).toBe(false);

    const sneaky = `${sandbox.home}/x/../escaped.txt`;
    expect(await refusal('fs.writeTextFile', { path: sneaky, contents: 'x' })).toBe(
      `fs.writeTextFile: path holds a parent-folder step (".."), which is not allowed: ${sneaky}`,
    );
    expect(existsSync(path.join(sandbox.home, 'escaped.txt'))).toBe(false);
  });

  it('answers the known folders from XDG and the resource folder beside the program', async () => {
    expect(await invoke('path.documentDir')).toBe(path.join(sandbox.home, 'Documents'));
    expect(await invoke('path.appCacheDir')).toBe(path.join(sandbox.env.XDG_CACHE_HOME, 'com.brevaneworks.zoqapps'));
    expect(await invoke('path.resourceDir')).toBe(path.join(buildDir, 'workbench'));
    expect(await invoke('path.join', { paths: ['/a', 'b', '../c.png'] })).toBe('/a/c.png');
    expect(await invoke('path.basename', { path: '/a/c.png', ext: '.png' })).toBe('c');
  });

  it('answers dialogs from the scripted answers and sends the requests on', async () => {
    const chosen = path.join(sandbox.home, 'chosen.zoqapp');
    writeFileSync(
      answers,
      JSON.stringify([
        { dialog: 'open', answer: chosen },
        { dialog: 'save', answer: null },
        { dialog: 'confirm', answer: true },
      ]),
    );
    const filters = [{ name: 'ZOQ Apps', extensions: ['zoqapp', 'quillodesk'] }];
    expect(await invoke('dialog.open', { filters })).toBe(chosen);
    expect(await invoke('dialog.save', { defaultPath: 'x.zoqapp' })).toBeNull();
    expect(await invoke('dialog.confirm', { message: 'Delete?' })).toBe(true);
    const requests = readFileSync(dialogLog, 'utf8').trim().split('\n').map((l) => JSON.parse(l));
    expect(requests.map((r) => r.dialog)).toEqual(['open', 'save', 'confirm']);
    expect(requests[0].request.filters).toEqual(filters);
  });

  it('emits events to the page, opens allowed targets and refuses the rest', async () => {
    const payload = await inPage(
      program.browser,
      `() => new Promise(async (resolve) => {
        const unlisten = await window.__QUILLO__.listen('e2e-ping', (e) => { unlisten(); resolve(e.payload); });
        await window.__QUILLO__.invoke('event.emit', { event: 'e2e-ping', payload: { n: 1 } });
      })`,
    );
    expect(payload).toEqual({ n: 1 });

    for (const target of ['https://example.com/docs', 'mailto:help@example.com', sandbox.home, '\\\\server\\share']) {
      expect(await invoke('shell.open', { target })).toBeNull();
    }
    expect(await refusal('shell.open', { target: 'file:///etc/passwd' })).toBe(
      'shell.open: the target is not allowed by the shell-open pattern: file:///etc/passwd',
    );
    expect(await refusal('shell.open', { target: 'ftp://example.com' })).toContain('not allowed');
    expect(await refusal('shell.open', { target: 'Documents' })).toContain('not allowed');
    expect(readFileSync(openLog, 'utf8')).toBe(`https://example.com/docs\nmailto:help@example.com\n${sandbox.home}\n\\\\server\\share\n`);
  });

  it('answers application and window queries, the clipboard, and refuses window changes and notifications', async () => {
    expect(await invoke('app.getName')).toBe('ZOQ Apps');
    expect(await invoke('app.getVersion')).toBe('0.3.9');
    expect(await invoke('window.title')).toBe('ZOQ Apps');
    expect(await invoke('window.innerSize')).toEqual({ width: 1200, height: 800 });
    expect(await invoke('window.isVisible')).toBe(true);
    const monitors = await invoke<unknown[]>('window.availableMonitors');
    expect(monitors.length).toBeGreaterThan(0);

    await invoke('clipboard.writeText', { text: 'copied from the page' });
    expect(await invoke('clipboard.readText')).toBe('copied from the page');

    expect(await refusal('window.setTitle', { title: 'Changed' })).toBe(
      'window.setTitle is not allowed: setTitle of the window module is refused',
    );
    expect(await invoke('window.title')).toBe('ZOQ Apps');
    expect(await refusal('window.setSize', { width: 10, height: 10 })).toContain('setSize of the window module');
    expect(await refusal('app.hide')).toBe('app.hide is not allowed: hide of the app module is refused');
    expect(await refusal('notification.isPermissionGranted')).toContain('notification.isPermissionGranted is not allowed');
    expect(await refusal('process.exit')).toBe('process.exit is not allowed: the process module is not offered to this page');
  });

  it('serves a local file by its URL and fails a missing one', async () => {
    const folder = path.join(sandbox.home, 'icons');
    mkdirSync(folder, { recursive: true });
    writeFileSync(path.join(folder, 'icon.png'), PNG);
    const load = (file: string) =>
      inPage<string>(
        program.browser,
        `(file) => new Promise((resolve) => {
          const img = new Image();
          img.onload = () => resolve('loaded ' + img.naturalWidth + 'x' + img.naturalHeight);
          img.onerror = () => resolve('failed');
          img.src = window.__QUILLO__.convertFileSrc(file);
        })`,
        file,
      );
    expect(await load(path.join(folder, 'icon.png'))).toBe('loaded 1x1');
    expect(await load(path.join(folder, 'missing.png'))).toBe('failed');
  });
});
