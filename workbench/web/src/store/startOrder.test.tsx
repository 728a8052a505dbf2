import { renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CANVAS_LIST_KEY } from '../library/canvasStorage';
import { installFakeShell, type FakeShell } from '../testing/fakeShell';

vi.mock('../analytics/analytics', () => ({ trackEvent: vi.fn() }));

// Each case imports the store's module graph afresh: slow on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

const PROJECTS = '/home/me/Documents/ZOQ Apps Projects';
const folderFile = JSON.stringify({ schema: 'quillo-desk/canvas@1', id: '7', name: 'from folder.jsx', code: 'f' });
let shell: FakeShell;

beforeEach(() => {
  localStorage.clear();
  vi.resetModules();
  shell = installFakeShell({ home: '/home/me' });
  shell.writeFile(`${PROJECTS}/f.zoqapp`, folderFile);
});
afterEach(() => shell.uninstall());

/** The hook and the signal from one fresh module graph, so each case starts a new page. */
async function freshPage() {
  const { useCanvasStore } = await import('./useCanvasStore');
  const { whenLibraryPainted, libraryPainted } = await import('../startup/startOrder');
  const { startEarlyFolderRead, earlyFolderReadSettled } = await import('../startup/earlyFolderRead');
  return { useCanvasStore, whenLibraryPainted, libraryPainted, startEarlyFolderRead, earlyFolderReadSettled };
}

describe('start order', () => {
  it('paints the stored list before the project folder is read', async () => {
    localStorage.setItem(CANVAS_LIST_KEY, JSON.stringify([{ id: '5', name: 'stored.jsx', code: 'a' }]));
    const release = shell.holdWhen((command) => command === 'fs.readTextFiles');
    const page = await freshPage();
    // The stored list is shown: the page reads no folder list as it loads, and waits for none.
    page.startEarlyFolderRead();
    await page.earlyFolderReadSettled(60_000);
    const hook = renderHook(() => page.useCanvasStore());
    await page.whenLibraryPainted();
    expect(hook.result.current.canvases.map((c) => c.name)).toEqual(['stored.jsx']);
    release();
    await waitFor(() => expect(hook.result.current.canvases.map((c) => c.name)).toEqual(['from folder.jsx']));
    expect(shell.calls.filter((c) => c.command === 'fs.readTextFiles').every((c) => c.args.omitFields === undefined)).toBe(true);
  });

  it('with nothing stored, counts the merged list as the painted one', async () => {
    const release = shell.holdWhen((command) => command === 'fs.readTextFiles');
    const page = await freshPage();
    const hook = renderHook(() => page.useCanvasStore());
    await waitFor(() => expect(shell.calls.some((c) => c.command === 'fs.readTextFiles')).toBe(true));
    expect(page.libraryPainted()).toBe(false);
    release();
    await page.whenLibraryPainted();
    expect(hook.result.current.canvases.map((c) => c.name)).toEqual(['from folder.jsx']);
  });

  it('shows the list read that the page started as it loaded, then the full read after the paint', async () => {
    const fullRead = (command: string, args: Record<string, unknown>) => command === 'fs.readTextFiles' && args.omitFields === undefined;
    const release = shell.holdWhen(fullRead);
    const releaseList = shell.holdWhen((command, args) => command === 'fs.readTextFiles' && args.omitFields !== undefined);
    const page = await freshPage();
    page.startEarlyFolderRead();
    await waitFor(() => expect(shell.calls.some((c) => c.command === 'fs.readTextFiles')).toBe(true));
    // The first render waits for the list read: until it answers, or for the time given.
    let settled = false;
    const waited = page.earlyFolderReadSettled(60_000).then(() => (settled = true));
    await page.earlyFolderReadSettled(0);
    expect(settled).toBe(false);
    releaseList();
    await waited;
    const hook = renderHook(() => page.useCanvasStore());
    await page.whenLibraryPainted();
    expect(hook.result.current.canvases.map((c) => [c.name, c.code])).toEqual([['from folder.jsx', '']]);
    expect(hook.result.current.activeFile).toBeNull();
    await waitFor(() => expect(shell.calls.some((c) => fullRead(c.command, c.args))).toBe(true));
    release();
    await waitFor(() => expect(hook.result.current.canvases.map((c) => [c.name, c.code])).toEqual([['from folder.jsx', 'f']]));
    expect(hook.result.current.activeFile?.id).toBe('7');
  });
});
