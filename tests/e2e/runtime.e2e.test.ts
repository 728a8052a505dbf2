// The packaged-app runtime started beside a manifest: its profile folder, read_manifest, the
// storage of two apps kept apart, and its narrow page API.
import { existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { inPage, makeSandbox, type Program, type Sandbox } from './lib/session';
import { invoke, makeApp, refusal, startApp } from './lib/runtimeApp';

let sandbox: Sandbox | undefined;

describe('runtime beside a manifest', () => {
  it('uses the bundle id profile folder and answers read_manifest afresh, unchanged', async () => {
    sandbox = makeSandbox();
    const text = '{\n  "appName": "Notes",\n  "bundleId": " x.y.notes\\n"\n}\n';
    const exe = makeApp(sandbox, 'Notes', text);
    const program = await startApp(sandbox, exe);
    expect(await program.browser.getUrl()).toBe('quillo://app/index.html');
    expect(existsSync(path.join(sandbox.env.XDG_DATA_HOME, 'x.y.notes', 'EBWebView'))).toBe(true);

    expect(await invoke(program, 'read_manifest', { ignored: true })).toBe(text);
    writeFileSync(path.join(path.dirname(exe), 'manifest.json'), '[not json');
    expect(await invoke(program, 'read_manifest')).toBe('[not json');
    expect(await refusal(program, 'read_manifests')).toBe('command read_manifests not found');
    expect(await invoke(program, 'app.getName')).toBe('ZOQ Apps Runtime');
    expect(await refusal(program, 'path.resourceDir')).toContain('path.resourceDir is not allowed');
  });

  it('starts on the default profile without a manifest and says why read_manifest fails', async () => {
    sandbox = makeSandbox();
    const exe = makeApp(sandbox, 'Bare', null);
    const program = await startApp(sandbox, exe);
    expect(await refusal(program, 'read_manifest')).toBe(
      `could not read ${path.join(path.dirname(exe), 'manifest.json')}: No such file or directory`,
    );
    const profiles = existsSync(sandbox.env.XDG_DATA_HOME) ? readdirSync(sandbox.env.XDG_DATA_HOME) : [];
    expect(profiles.filter((name) => name !== 'com.brevaneworks.zoqappsruntime')).toEqual([]);
  });

  it('keeps the browser storage of apps with different bundle ids apart and shares it for the same id', async () => {
    sandbox = makeSandbox();
    const manifest = (id: string) => JSON.stringify({ appName: id, bundleId: id });
    const setItem = (p: Program, value: string) => inPage(p.browser, `(v) => localStorage.setItem('e2e', v)`, value);
    const getItem = (p: Program) => inPage<string | null>(p.browser, `() => localStorage.getItem('e2e')`);

    const first = await startApp(sandbox, makeApp(sandbox, 'One', manifest('a.b.one')));
    await setItem(first, 'one');
    await first.close();

    const other = await startApp(sandbox, makeApp(sandbox, 'Two', manifest('a.b.two')));
    expect(await getItem(other)).toBeNull();
    await other.close();

    const sameId = await startApp(sandbox, makeApp(sandbox, 'One again', manifest('a.b.one')));
    expect(await getItem(sameId)).toBe('one');
  });

  it('offers the page only its home folder, chosen folders, the open dialog and the window title', async () => {
    sandbox = makeSandbox();
    const shared = path.join(sandbox.root, 'shared');
    mkdirSync(path.join(shared, 'sub'), { recursive: true });
    writeFileSync(path.join(shared, 'log.txt'), 'entry');
    writeFileSync(path.join(shared, 'sub', 'deeper.txt'), 'deep');
    writeFileSync(path.join(sandbox.root, 'outside.txt'), 'private');
    const answers = path.join(sandbox.root, 'answers.json');
    writeFileSync(answers, JSON.stringify([{ dialog: 'open', answer: shared }]));
    const program = await startApp(sandbox, makeApp(sandbox, 'Notes', JSON.stringify({ bundleId: 'x.y.notes' })), {
      QUILLO_TEST_DIALOG_ANSWERS: answers,
    });

    const inside = path.join(sandbox.home, 'notes', 'today.txt');
    await invoke(program, 'fs.mkdir', { path: path.dirname(inside), recursive: true });
    await invoke(program, 'fs.writeTextFile', { path: inside, contents: 'kept' });
    expect(await invoke(program, 'fs.readTextFile', { path: 'notes/today.txt', baseDir: 'home' })).toBe('kept');
    expect(await invoke(program, 'fs.exists', { path: inside })).toBe(true);

    const outside = path.join(sandbox.root, 'outside.txt');
    expect(await refusal(program, 'fs.readTextFile', { path: outside })).toBe(
      `fs.readTextFile: path is outside the allowed scope: ${outside}`,
    );
    expect(await refusal(program, 'fs.remove', { path: inside })).toBe('fs.remove is not allowed: remove of the fs module is refused');
    expect(existsSync(inside)).toBe(true);
    for (const [command, args] of [
      ['fs.copyFile', { fromPath: inside, toPath: `${inside}.bak` }],
      ['fs.rename', { oldPath: inside, newPath: `${inside}.old` }],
      ['dialog.save', {}],
      ['dialog.message', { message: 'x' }],
      ['shell.open', { target: 'https://example.com' }],
      ['path.homeDir', {}],
      ['clipboard.readText', {}],
    ] as const) {
      expect(await refusal(program, command, args)).toContain(`${command} is not allowed`);
    }

    expect(await invoke(program, 'dialog.open', { directory: true })).toBe(shared);
    expect(await invoke(program, 'fs.readTextFile', { path: path.join(shared, 'log.txt') })).toBe('entry');
    const entries = await invoke<{ name: string }[]>(program, 'fs.readDir', { path: shared });
    expect(entries.map((e) => e.name)).toEqual(['log.txt', 'sub']);
    expect(await refusal(program, 'fs.readTextFile', { path: path.join(shared, 'sub', 'deeper.txt') })).toContain(
      'outside the allowed scope',
    );

    await invoke(program, 'window.setTitle', { title: 'My Notes' });
    expect(await invoke(program, 'window.title')).toBe('My Notes');
    expect(await refusal(program, 'window.setSize', { width: 1, height: 1 })).toContain('is not allowed');
    expect(await invoke(program, 'notification.isPermissionGranted')).toBe(false);
  });
});
