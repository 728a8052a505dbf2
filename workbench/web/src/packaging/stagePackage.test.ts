import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '../testing/fakeShell';
import { pngToIco } from './pngToIco';
import { resolvePackagingResource } from './resources';
import { stagePackage } from './stagePackage';

const CACHE = '/home/tester/.cache/quillo';
const RES = '/opt/quillo';
const PNG = Uint8Array.from([137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 2, 0, 0, 0, 2, 0, 8, 6]);

let shell: FakeShell;
beforeEach(() => {
  shell = installFakeShell();
  shell.writeFile(`${RES}/runtime-prebuilt/ZOQ Apps Runtime.exe`, 'RUNTIME');
});
afterEach(() => shell.uninstall());

const canvas = (packaging: Record<string, unknown> = {}) => ({
  id: '1',
  name: 'Budget.jsx',
  code: 'code',
  packaging: { appName: 'Budget Tracker', windowTitle: 'Budget', bundleId: 'com.x.budget', iconPath: null, ...packaging },
});

describe('stagePackage', () => {
  it('lays out the package root, the app folder and the steps', async () => {
    const staged = await stagePackage(canvas(), { now: () => 1700000000000 });
    const root = `${CACHE}/packages/budgettracker-1700000000000`;
    expect(staged).toEqual({
      outRoot: root,
      stagingDir: `${root}/app`,
      installerPath: `${root}/out/BudgetTracker-setup.exe`,
      nsiPath: `${root}/installer.nsi`,
      steps: [
        {
          phase: 'preparing',
          program: `${RES}/tools/rcedit.exe`,
          args: [`${root}/app/BudgetTracker.exe`, '--set-version-string', 'ProductName', 'Budget Tracker', '--set-version-string', 'FileDescription', 'Budget Tracker'],
        },
        { phase: 'building', program: `${RES}/tools/nsis/makensis.exe`, args: [`${root}/installer.nsi`] },
      ],
    });
    expect(shell.list(root)).toEqual(['app', 'installer.nsi', 'out']);
    expect(shell.list(`${root}/app`)).toEqual(['BudgetTracker.exe', 'manifest.json']);
    expect(shell.readFile(`${root}/app/BudgetTracker.exe`)).toBe('RUNTIME');
    expect(JSON.parse(shell.readFile(`${root}/app/manifest.json`)!).appName).toBe('Budget Tracker');
    expect(shell.readFile(`${root}/installer.nsi`)).toMatch(/^\uFEFF!include "MUI2.nsh"\n/);
  });

  it('converts a PNG (any case) into the app folder and stamps it first', async () => {
    shell.writeBytes('/pics/Logo.PNG', PNG);
    const staged = await stagePackage(canvas({ iconPath: '/pics/Logo.PNG' }));
    const icon = `${staged.stagingDir}/app-icon.ico`;
    expect(shell.readBytes(icon)).toEqual(pngToIco(PNG));
    expect(staged.steps.map((s) => [s.phase, s.args[1], s.args[2]])).toEqual([
      ['preparing', '--set-icon', icon],
      ['preparing', '--set-version-string', 'ProductName'],
      ['building', undefined, undefined],
    ]);
    expect(shell.readFile(staged.nsiPath)).toContain(`!define MUI_ICON "${icon}"\n`);
  });

  it('copies an .ico into the app folder, so only a path of ours reaches the script', async () => {
    const crafted = '/pics/x"\n!system "id".ico';
    shell.writeFile(crafted, 'ICO');
    const staged = await stagePackage(canvas({ iconPath: crafted }));
    const icon = `${staged.stagingDir}/app-icon.ico`;
    expect(shell.readFile(icon)).toBe('ICO');
    expect(staged.steps[0].args).toEqual([`${staged.stagingDir}/BudgetTracker.exe`, '--set-icon', icon]);
    expect(shell.readFile(staged.nsiPath)).not.toContain('!system');
  });

  it.each([
    ['a JPEG named .png', '/p/a.png', Uint8Array.from([0xff, 0xd8, 0xff, 0xe0, 1, 2, 3, 4, 5, 6, 7, 8])],
    ['7 bytes', '/p/b.png', Uint8Array.from([137, 80, 78, 71, 13, 10, 26])],
    ['a zero width', '/p/c.png', Uint8Array.from([...PNG.subarray(0, 16), 0, 0, 0, 0, 0, 0, 0, 9])],
    ['a missing PNG', '/p/missing.png', null],
    ['a missing .ico (a share file from another machine)', 'C:\\Users\\ann\\icon.ico', null],
    ['a .jpg', '/p/photo.jpg', Uint8Array.from([1])],
  ])('%s: no icon, no message, two steps', async (_why, iconPath, bytes) => {
    if (bytes) shell.writeBytes(iconPath, bytes);
    const staged = await stagePackage(canvas({ iconPath }));
    expect(staged.steps.map((s) => s.phase)).toEqual(['preparing', 'building']);
    expect(shell.list(staged.stagingDir)).toEqual(['BudgetTracker.exe', 'manifest.json']);
    expect(shell.readFile(staged.nsiPath)).not.toContain('MUI_ICON');
  });

  it('leaves two package roots for two builds', async () => {
    let t = 1;
    await stagePackage(canvas(), { now: () => t++ });
    await stagePackage(canvas(), { now: () => t++ });
    expect(shell.list(`${CACHE}/packages`)).toEqual(['budgettracker-1', 'budgettracker-2']);
  });

  it.each([
    ['the runtime resource is missing', (c: string) => c === 'fs.copyFile', 'fs.copyFile: could not copy'],
    ['the cache folder cannot be created', (c: string) => c === 'fs.mkdir', 'fs.mkdir: refused by the test'],
    ['the script cannot be written', (c: string, a: Record<string, unknown>) => c === 'fs.writeTextFile' && String(a.path).endsWith('.nsi'), 'fs.writeTextFile: refused by the test'],
  ])('fails with the shell text when %s; staged files stay', async (why, rule, text) => {
    if (why.includes('runtime')) shell.remove(`${RES}/runtime-prebuilt/ZOQ Apps Runtime.exe`);
    else shell.failWhen(rule);
    await expect(stagePackage(canvas(), { now: () => 5 })).rejects.toMatch(text);
    if (!why.includes('cache')) expect(shell.exists(`${CACHE}/packages/budgettracker-5/app`)).toBe(true);
  });

  it('stops at a checkpoint that throws', async () => {
    await expect(stagePackage(canvas(), { checkpoint: () => { throw new Error('stop'); } })).rejects.toThrow('stop');
    expect(shell.calls.some((c) => c.command === 'fs.copyFile')).toBe(false);
  });
});

describe('resolvePackagingResource', () => {
  it('prefers the _up_ copy when it exists, else the plain path untested', async () => {
    expect(await resolvePackagingResource('tools/rcedit.exe')).toBe(`${RES}/tools/rcedit.exe`);
    shell.writeFile(`${RES}/_up_/tools/rcedit.exe`, 'x');
    expect(await resolvePackagingResource('tools/rcedit.exe')).toBe(`${RES}/_up_/tools/rcedit.exe`);
    shell.failWhen((c) => c === 'fs.exists');
    expect(await resolvePackagingResource('tools/rcedit.exe')).toBe(`${RES}/tools/rcedit.exe`);
  });
});
