import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { trackEvent } from '../analytics/analytics';
import { mountShell, seedLibrary } from '../app/testing';

vi.mock('../analytics/analytics', async (original) => ({
  ...(await original<typeof import('../analytics/analytics')>()),
  trackEvent: vi.fn(),
  initAnalytics: vi.fn(async () => null),
}));
vi.mock('../renderer/CanvasRenderer', () => ({ CanvasRenderer: () => <div data-testid="renderer" /> }));
vi.setConfig({ testTimeout: 30_000 });

const track = vi.mocked(trackEvent);
const started = () => track.mock.calls.filter(([name]) => name === 'installer_build_started').length;
const byId = (id: string) => screen.getByTestId(id);
let mounted: Awaited<ReturnType<typeof mountShell>> | null = null;
let packageCalls = 0;
let releaseBuild: (() => void) | null = null;
let aborted = 0;

const good = { appName: 'Notes', windowTitle: 'Notes', bundleId: 'com.example.notes', iconPath: null };

async function start(packaging: Record<string, unknown> = good) {
  seedLibrary([{ id: 'c1', name: 'Notes.jsx', packaging } as never]);
  mounted = await mountShell();
  const { shell } = mounted;
  shell.writeFile('/opt/quillo/runtime-prebuilt/ZOQ Apps Runtime.exe', 'RUNTIME');
  shell.handle('package_canvas', (args) => {
    packageCalls++;
    return new Promise((resolve) => (releaseBuild = () => resolve(args.installerPath)));
  });
  shell.handle('abort_build', () => {
    aborted++;
    return true;
  });
  await mounted.user.click(document.querySelector<HTMLElement>('[data-card-id="c1"] button')!);
  await mounted.user.click(screen.getByRole('tab', { name: 'Package' }));
  return mounted;
}

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  localStorage.clear();
  track.mockClear();
  packageCalls = aborted = 0;
  releaseBuild = null;
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  mounted?.unmount();
  mounted = null;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('packaging panel', () => {
  it('shows a 70-character name whole, lists the message and keeps the build disabled', async () => {
    const long = 'n'.repeat(70);
    const { user } = await start({ ...good, appName: long });
    const field = byId('packaging-app-name') as HTMLInputElement;
    expect(field.value).toBe(long);
    expect(field.maxLength).toBe(64);
    expect(byId('packaging-dry-run-errors').textContent).toBe('App name must be 64 characters or fewer.');
    expect(byId('packaging-editor-status').textContent).toBe('1 error');
    expect(byId('packaging-build-installer')).toBeDisabled();
    await user.click(byId('open-finalize'));
    expect((byId('finalize-app-name') as HTMLInputElement).maxLength).toBe(-1);
    expect(byId('finalize-errors').textContent).toContain('App name must be 64 characters or fewer.');
    expect(byId('finalize-create')).toBeDisabled();
    await user.keyboard('{Escape}');
    expect(screen.queryByTestId('finalize-wizard')).toBeNull();
  });

  it('shows settings of wrong types and huge or multi-line names without crashing, build disabled', async () => {
    await start({ appName: 42, windowTitle: 't'.repeat(10_000), bundleId: 'com.a\nb', iconPath: { x: 1 } });
    // Fields of the wrong type were given the canvas's defaults when the record was read.
    expect((byId('packaging-app-name') as HTMLInputElement).value).toBe('Notes');
    expect((byId('packaging-window-title') as HTMLInputElement).value).toHaveLength(10_000);
    expect(byId('packaging-dry-run-errors').textContent).toContain('Bundle ID must be reverse-DNS format');
    expect(byId('packaging-dry-run-errors').textContent).toContain('Window title must be 128 characters or fewer.');
    expect(byId('packaging-icon-choose').textContent).toBe('Upload icon…');
    expect(byId('packaging-build-installer')).toBeDisabled();
  });

  it('shows the bundle-id hint at once and counts the errors', async () => {
    const { user } = await start({ ...good, bundleId: '' });
    expect(byId('packaging-editor-status').textContent).toBe('1 error');
    await user.type(byId('packaging-bundle-id'), 'Com.Example');
    expect(byId('packaging-bundle-id-error').textContent).toBe('Reverse-DNS, lowercase only. Example: com.example.myapp');
    expect(byId('packaging-bundle-id')).toHaveAttribute('aria-invalid', 'true');
    expect(byId('packaging-dry-run-errors').textContent).toContain('Bundle ID must be reverse-DNS format');
    await user.clear(byId('packaging-app-name'));
    await user.clear(byId('packaging-window-title'));
    expect(byId('packaging-editor-status').textContent).toBe('3 errors');
  });

  it('builds with the button (started event) and with Ctrl+B (none), never twice; shows the time; Esc cancels', async () => {
    const { user } = await start();
    await user.click(byId('packaging-build-installer'));
    expect(started()).toBe(1);
    await waitFor(() => expect(packageCalls).toBe(1));
    expect(byId('packaging-build-installer').textContent).toBe('Building…');
    await user.keyboard('{Control>}b{/Control}');
    await act(async () => vi.advanceTimersByTimeAsync(65_000));
    expect(byId('packaging-build-elapsed').textContent).toBe('01:05');
    expect(packageCalls).toBe(1);
    await user.keyboard('{Escape}');
    await waitFor(() => expect(aborted).toBe(1));

    await act(async () => releaseBuild!());
    await waitFor(() => expect(byId('packaging-build-error').textContent).toBe('Build cancelled.'));
    await user.click(byId('packaging-build-dismiss'));
    await user.keyboard('{Control>}{Shift>}B{/Shift}{/Control}');
    await waitFor(() => expect(packageCalls).toBe(2));
    expect(started()).toBe(1);
    await act(async () => releaseBuild!());
    await waitFor(() => expect(byId('packaging-editor-status').textContent).toBe('Installer ready'));
  });

  it('swallows Ctrl+B with invalid settings', async () => {
    const { user } = await start({ ...good, bundleId: 'Bad' });
    await user.keyboard('{Control>}b{/Control}');
    await act(async () => vi.advanceTimersByTimeAsync(50));
    expect(screen.queryByTestId('packaging-build-progress')).toBeNull();
  });

  it('keeps "Copied" for 2000 ms after the last copy and opens the folder', async () => {
    const { user, shell } = await start();
    await user.click(byId('packaging-build-installer'));
    await waitFor(() => expect(packageCalls).toBe(1));
    await act(async () => releaseBuild!());
    const copy = await screen.findByTestId('packaging-copy-artifact');
    const path = byId('packaging-build-artifact').textContent!;
    await user.click(copy);
    await waitFor(() => expect(copy.textContent).toBe('Copied'));
    await act(async () => vi.advanceTimersByTimeAsync(1500));
    await user.click(copy);
    await act(async () => vi.advanceTimersByTimeAsync(1500));
    expect(copy.textContent).toBe('Copied');
    await act(async () => vi.advanceTimersByTimeAsync(600));
    expect(copy.textContent).toBe('Copy path');
    expect(await shell.bridge.invoke('clipboard.readText')).toBe(path);
    shell.mkdir(path.slice(0, path.lastIndexOf('/')));
    await user.click(byId('packaging-reveal-artifact'));
    await waitFor(() => expect(shell.opened).toEqual([path.slice(0, path.lastIndexOf('/'))]));
  });

  it('chooses and clears an icon', async () => {
    const { user, shell } = await start();
    expect(byId('packaging-icon-preview')).toHaveAttribute('data-default', 'true');
    shell.dialogs.open.push('/home/me/Pictures/logo.png');
    await user.click(byId('packaging-icon-choose'));
    await waitFor(() => expect(byId('packaging-icon-choose').textContent).toBe('logo.png'));
    expect(byId('packaging-icon-path').textContent).toBe('/home/me/Pictures/logo.png');
    expect(byId('packaging-icon-preview').getAttribute('src')).toMatch(/^quillo-file:\/\/localhost\/home\/me\/Pictures\/logo\.png\?v=\d+$/);
    await user.click(byId('packaging-icon-clear'));
    expect(byId('packaging-icon-choose').textContent).toBe('Upload icon…');
    expect(byId('packaging-icon-default-hint')).toBeInTheDocument();
  });

  it('exports and imports the canvas data with status texts', async () => {
    const { user, shell } = await start();
    localStorage.setItem('__cv__:c1:a', '1');
    shell.dialogs.save.push('/home/me/Notes-data.json');
    await user.click(byId('export-app-data'));
    await waitFor(() => expect(byId('app-data-status').textContent).toBe('Exported 1 item.'));
    expect(JSON.parse(shell.readFile('/home/me/Notes-data.json')!)).toMatchObject({ schema: 'quillo-desk/app-data@1', localStorage: { a: '1' } });
    await user.click(byId('export-app-data'));
    await act(async () => vi.advanceTimersByTimeAsync(50));
    expect(byId('app-data-status').textContent).toBe('Exported 1 item.');

    const input = byId('data-import-input') as HTMLInputElement;
    const depth = 100_000;
    for (const bad of ['not json', '{"schema":"quillo-desk/app-data@2"}', '[1]', '{"schema":"quillo-desk/app-data@1","storage":"abc"}', '['.repeat(depth) + ']'.repeat(depth)]) {
      fireEvent.change(input, { target: { files: [new File([bad], 'x.json')] } });
      expect(byId('app-data-status').textContent).toBe('Importing…');
      await waitFor(() => expect(byId('app-data-status').textContent).toBe('Import failed: not a valid data backup.'));
    }
    expect(Object.keys(localStorage).filter((k) => k.startsWith('__cv__:c1:'))).toEqual(['__cv__:c1:a']);
    const backup = { schema: 'quillo-desk/app-data@1', canvasId: 'other', localStorage: { b: '2' }, storage: {} };
    fireEvent.change(input, { target: { files: [new File([JSON.stringify(backup)], 'b.json')] } });
    await waitFor(() => expect(byId('app-data-status').textContent).toBe('Imported. Reopen this app to load the restored data.'));
    expect(localStorage.getItem('__cv__:c1:b')).toBe('2');
  });
});
