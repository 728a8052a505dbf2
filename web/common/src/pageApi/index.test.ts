import { readFileSync } from 'node:fs';
import nodePath from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import * as api from './index';
import { PAGE_API_CALLS, type PageApiCommand } from './calls';

// The native table sits beside this workspace in the repository.
const here = nodePath.dirname(fileURLToPath(import.meta.url));

interface Sent {
  command: string;
  args: Record<string, unknown>;
}

let sent: Sent[] = [];
let answer: unknown = null;
let failure: string | null = null;

beforeEach(() => {
  sent = [];
  answer = null;
  failure = null;
  window.__QUILLO__ = {
    invoke: (command: string, args: Record<string, unknown> = {}) => {
      sent.push({ command, args });
      return failure === null ? Promise.resolve(answer as never) : Promise.reject(failure);
    },
    listen: () => Promise.resolve(() => {}),
    convertFileSrc: (p: string) => `quillo://localfile/${encodeURIComponent(p)}`,
  };
});

afterEach(() => {
  delete window.__QUILLO__;
});

const bytes = new Uint8Array([0, 255, 16, 65]);

// Each client function, what it must send.
const cases: [string, () => Promise<unknown>, PageApiCommand, Record<string, unknown>][] = [
  ['fs.readFile', () => api.fs.readFile('/a.bin', { baseDir: 'document' }), 'fs.readFile', { path: '/a.bin', baseDir: 'document' }],
  ['fs.readTextFile', () => api.fs.readTextFile('/a.txt'), 'fs.readTextFile', { path: '/a.txt' }],
  [
    'fs.readTextFiles',
    () => api.fs.readTextFiles('/p', ['.zoqapp'], 1024, { baseDir: 'document' }),
    'fs.readTextFiles',
    { path: '/p', extensions: ['.zoqapp'], maxBytes: 1024, baseDir: 'document' },
  ],
  ['fs.writeFile', () => api.fs.writeFile('/a.bin', bytes, { append: true }), 'fs.writeFile', { path: '/a.bin', data: 'AP8QQQ==', append: true }],
  ['fs.writeTextFile', () => api.fs.writeTextFile('log.txt', 'x', { baseDir: 'appCache' }), 'fs.writeTextFile', { path: 'log.txt', contents: 'x', baseDir: 'appCache' }],
  ['fs.readDir', () => api.fs.readDir('/p', { recursive: true }), 'fs.readDir', { path: '/p', recursive: true }],
  ['fs.mkdir', () => api.fs.mkdir('/p/q', { recursive: true }), 'fs.mkdir', { path: '/p/q', recursive: true }],
  ['fs.remove', () => api.fs.remove('/p', { recursive: true }), 'fs.remove', { path: '/p', recursive: true }],
  ['fs.rename', () => api.fs.rename('/a', '/b'), 'fs.rename', { oldPath: '/a', newPath: '/b' }],
  ['fs.copyFile', () => api.fs.copyFile('/a', '/b', { baseDir: 'home' }), 'fs.copyFile', { fromPath: '/a', toPath: '/b', baseDir: 'home' }],
  ['fs.exists', () => api.fs.exists('/a'), 'fs.exists', { path: '/a' }],
  ...(
    [
      'homeDir', 'documentDir', 'desktopDir', 'downloadDir', 'pictureDir', 'audioDir', 'videoDir', 'publicDir',
      'templateDir', 'configDir', 'dataDir', 'localDataDir', 'cacheDir', 'appConfigDir', 'appDataDir',
      'appLocalDataDir', 'appCacheDir', 'appLogDir', 'resourceDir', 'tempDir', 'sep',
    ] as const
  ).map((name): [string, () => Promise<unknown>, PageApiCommand, Record<string, unknown>] => [
    `path.${name}`,
    () => api.path[name](),
    `path.${name}`,
    {},
  ]),
  ['path.resolve', () => api.path.resolve('/a', 'b'), 'path.resolve', { paths: ['/a', 'b'] }],
  ['path.normalize', () => api.path.normalize('/a/./b'), 'path.normalize', { path: '/a/./b' }],
  ['path.join', () => api.path.join('a', 'b'), 'path.join', { paths: ['a', 'b'] }],
  ['path.dirname', () => api.path.dirname('/a/b'), 'path.dirname', { path: '/a/b' }],
  ['path.extname', () => api.path.extname('a.png'), 'path.extname', { path: 'a.png' }],
  ['path.basename', () => api.path.basename('/a/b.png', '.png'), 'path.basename', { path: '/a/b.png', ext: '.png' }],
  ['path.isAbsolute', () => api.path.isAbsolute('/a'), 'path.isAbsolute', { path: '/a' }],
  [
    'dialog.open',
    () => api.dialog.open({ multiple: true, filters: [{ name: 'Canvas', extensions: ['zoqapp'] }] }),
    'dialog.open',
    { multiple: true, filters: [{ name: 'Canvas', extensions: ['zoqapp'] }] },
  ],
  ['dialog.save', () => api.dialog.save({ defaultPath: 'x.zoqapp' }), 'dialog.save', { defaultPath: 'x.zoqapp' }],
  ['dialog.message', () => api.dialog.message('Saved', { kind: 'info' }), 'dialog.message', { message: 'Saved', kind: 'info' }],
  ['dialog.ask', () => api.dialog.ask('Replace?', { okLabel: 'Replace' }), 'dialog.ask', { message: 'Replace?', okLabel: 'Replace' }],
  ['dialog.confirm', () => api.dialog.confirm('Delete?', { title: 'Delete' }), 'dialog.confirm', { message: 'Delete?', title: 'Delete' }],
  ['event.emit', () => api.event.emit('saved', { id: 1 }), 'event.emit', { event: 'saved', payload: { id: 1 } }],
  ['event.emit (no payload)', () => api.event.emit('ping'), 'event.emit', { event: 'ping', payload: null }],
  ['shell.open', () => api.shell.open('https://example.com'), 'shell.open', { target: 'https://example.com' }],
  ['app.getName', () => api.app.getName(), 'app.getName', {}],
  ['app.getVersion', () => api.app.getVersion(), 'app.getVersion', {}],
  ['app.getShellVersion', () => api.app.getShellVersion(), 'app.getShellVersion', {}],
  ...(
    [
      'scaleFactor', 'innerPosition', 'outerPosition', 'innerSize', 'outerSize', 'isFullscreen', 'isMinimized',
      'isMaximized', 'isFocused', 'isDecorated', 'isResizable', 'isMaximizable', 'isMinimizable', 'isClosable',
      'isVisible', 'title', 'currentMonitor', 'primaryMonitor', 'availableMonitors', 'theme',
    ] as const
  ).map((name): [string, () => Promise<unknown>, PageApiCommand, Record<string, unknown>] => [
    `window.${name}`,
    () => api.appWindow[name](),
    `window.${name}`,
    {},
  ]),
  ['window.setTitle', () => api.appWindow.setTitle('Notes'), 'window.setTitle', { title: 'Notes' }],
  ['clipboard.readText', () => api.clipboard.readText(), 'clipboard.readText', {}],
  ['clipboard.writeText', () => api.clipboard.writeText('hi'), 'clipboard.writeText', { text: 'hi' }],
  ['notification.isPermissionGranted', () => api.notification.isPermissionGranted(), 'notification.isPermissionGranted', {}],
  ['notification.requestPermission', () => api.notification.requestPermission(), 'notification.requestPermission', {}],
];

describe('page-API client', () => {
  it.each(cases)('%s sends its command with the table keys', async (_label, run, command, args) => {
    await run();
    expect(sent).toHaveLength(1);
    expect(sent[0].command).toBe(command);
    expect(sent[0].args).toEqual(args);
    const allowed: readonly string[] = PAGE_API_CALLS[command].keys;
    for (const key of Object.keys(sent[0].args)) expect(allowed).toContain(key);
  });

  it('has a client function for every call of the table', () => {
    expect(new Set(cases.map((c) => c[2]))).toEqual(new Set(Object.keys(PAGE_API_CALLS)));
  });

  it('lists the same calls as the native table', () => {
    const source = readFileSync(nodePath.join(here, '../../../../shell/src/page_api/calls.cpp'), 'utf8');
    const table = source.slice(source.indexOf('page_api_calls()'));
    const native = [...table.matchAll(/\{"([a-z]+\.[A-Za-z]+)"/g)].map((m) => m[1]);
    expect(native.length).toBeGreaterThan(0);
    expect(new Set(native)).toEqual(new Set(Object.keys(PAGE_API_CALLS)));
  });

  it('decodes file bytes from base64', async () => {
    answer = 'AP8QQQ==';
    expect(Array.from(await api.fs.readFile('/a.bin'))).toEqual([0, 255, 16, 65]);
  });

  it('encodes large byte arrays without overflowing the call stack', async () => {
    const big = new Uint8Array(200_000).map((_, i) => (i * 7) % 256);
    await api.fs.writeFile('/big.bin', big);
    const data = sent[0].args.data as string;
    expect(Buffer.from(data, 'base64').equals(Buffer.from(big))).toBe(true);
  });

  it('passes answers through and rejects with the native error text', async () => {
    answer = ['/a', '/b'];
    await expect(api.dialog.open({ multiple: true })).resolves.toEqual(['/a', '/b']);
    failure = 'window.setTitle is not allowed: setTitle of the window module is refused';
    await expect(api.appWindow.setTitle('x')).rejects.toBe(failure);
  });

  it('rejects every call outside the desktop shell', async () => {
    delete window.__QUILLO__;
    expect(api.isDesktopShell()).toBe(false);
    await expect(api.fs.exists('/a')).rejects.toBe('not running in the desktop shell');
  });
});
