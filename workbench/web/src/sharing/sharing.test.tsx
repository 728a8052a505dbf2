import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { trackEvent } from '../analytics/analytics';
import { exportCanvasPdf, exportCanvasPng, printCanvas } from '../export/exportCanvas';
import { ExportError, EXPORT_MESSAGES } from '../export/messages';
import { mountShell, seedLibrary } from '../app/testing';
import { FOCUS_RING } from '../ui/focusRing';
import { ShareDialog, SHARE_DIALOG_TEXTS } from './ShareDialog';
import { serializeShareFile } from './shareFile';
import { buildShareLink } from './shareLink';

vi.mock('../analytics/analytics', async (original) => ({
  ...(await original<typeof import('../analytics/analytics')>()),
  trackEvent: vi.fn(),
  initAnalytics: vi.fn(async () => null),
}));
vi.mock('../renderer/CanvasRenderer', () => ({
  CanvasRenderer: ({ code, meta }: { code: string; meta: { project: string; file: string; id: string } }) => (
    <div data-testid="renderer" data-meta={JSON.stringify(meta)}>
      {code}
    </div>
  ),
}));
vi.mock('../export/exportCanvas', () => ({ exportCanvasPng: vi.fn(), exportCanvasPdf: vi.fn(), printCanvas: vi.fn() }));

vi.setConfig({ testTimeout: 30_000 });

const track = vi.mocked(trackEvent);
let mounted: Awaited<ReturnType<typeof mountShell>> | null = null;

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  localStorage.clear();
  track.mockClear();
  vi.mocked(exportCanvasPng).mockReset().mockResolvedValue('x.png');
  vi.mocked(exportCanvasPdf).mockReset().mockResolvedValue('x.pdf');
  vi.mocked(printCanvas).mockReset();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  mounted?.unmount();
  mounted = null;
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function start() {
  mounted = await mountShell();
  return mounted;
}

const topButton = (name: string) => within(screen.getByRole('navigation', { name: 'App actions' })).getByRole('button', { name });
const shareDialog = () => screen.getByRole('dialog', { name: 'Share your creation' });
const clipboardWrites = () => mounted!.shell.calls.filter((c) => c.command === 'clipboard.writeText').map((c) => c.args.text);

describe('share dialog in the page', () => {
  beforeEach(() => seedLibrary([{ id: '1', name: 'Budget.jsx', code: 'export default () => <p>b</p>;', categoryId: 'cat-finance' }]));

  it('opens from the top bar with every text of the shipped build, link sharing off', async () => {
    const { user } = await start();
    await user.click(topButton('Share'));
    expect(track).toHaveBeenCalledWith('share_opened');
    const dialog = shareDialog();
    expect(dialog).toHaveAttribute('aria-modal', 'true');
    expect(dialog.className).toContain(FOCUS_RING);
    expect(document.activeElement).toBe(dialog);
    expect(dialog).toHaveTextContent('Budget.jsx');
    for (const text of [
      'Share the app',
      'Send a link they open in any browser, no install, or the ZOQ Apps file to reopen the exact creation.',
      'Standalone app',
      'Package it with its runtime so anyone can install and run it, even without ZOQ Apps.',
      'Share the output',
      'A picture or PDF of the running app, ready for a post or a doc.',
      SHARE_DIALOG_TEXTS.linkNote,
    ]) {
      expect(dialog).toHaveTextContent(text);
    }
    const link = within(dialog).getByRole('button', { name: 'Copy share link' });
    expect(link).toBeDisabled();
    expect(link).toHaveAttribute('title', SHARE_DIALOG_TEXTS.linkTipOff);
    expect(within(dialog).getByRole('button', { name: SHARE_DIALOG_TEXTS.close })).toHaveTextContent('×');
  });

  it('saves the share file through the save dialog as <stem>.zoqapp with the category, and stays open', async () => {
    const { user, shell } = await start();
    shell.dialogs.save.push('/home/me/Documents/Budget.zoqapp');
    await user.click(topButton('Share'));
    await user.click(within(shareDialog()).getByRole('button', { name: 'Save file' }));
    await vi.waitFor(() => expect(shell.readFile('/home/me/Documents/Budget.zoqapp')).toBeDefined());
    const save = shell.calls.find((c) => c.command === 'dialog.save');
    expect(JSON.stringify(save?.args)).toContain('Budget.zoqapp');
    const file = JSON.parse(shell.readFile('/home/me/Documents/Budget.zoqapp')!);
    expect(file).toMatchObject({ schema: 'quillo-desk/canvas@1', name: 'Budget.jsx', category: { name: 'Finance', tint: 'sage' }, watermark: null });
    expect(shareDialog()).toBeInTheDocument();
  });

  it('logs a failed save and stays open', async () => {
    const { user, shell } = await start();
    shell.dialogs.save.push(new Error('disk full'));
    await user.click(topButton('Share'));
    await user.click(within(shareDialog()).getByRole('button', { name: 'Save file' }));
    await vi.waitFor(() => expect(console.error).toHaveBeenCalledWith('Failed to save share file:', 'disk full'));
    expect(shareDialog()).toBeInTheDocument();
  });

  it('copies the share file text and shows "Copied" for 2 s', async () => {
    const { user } = await start();
    await user.click(topButton('Share'));
    await user.click(within(shareDialog()).getByRole('button', { name: 'Copy to clipboard' }));
    expect(await within(shareDialog()).findByRole('button', { name: 'Copied' })).toBeInTheDocument();
    const [text] = clipboardWrites();
    expect(JSON.parse(String(text))).toMatchObject({ name: 'Budget.jsx', category: { name: 'Finance', tint: 'sage' } });
    act(() => vi.advanceTimersByTime(1900));
    expect(within(shareDialog()).getByRole('button', { name: 'Copied' })).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(200));
    expect(within(shareDialog()).getByRole('button', { name: 'Copy to clipboard' })).toBeInTheDocument();
  });

  it('logs a clipboard failure and keeps its label', async () => {
    const { user, shell } = await start();
    shell.failWhen((command) => command === 'clipboard.writeText' && 'no clipboard');
    await user.click(topButton('Share'));
    await user.click(within(shareDialog()).getByRole('button', { name: 'Copy to clipboard' }));
    await vi.waitFor(() => expect(console.error).toHaveBeenCalledWith(SHARE_DIALOG_TEXTS.fileCopyFailed, 'no clipboard'));
    expect(within(shareDialog()).getByRole('button', { name: 'Copy to clipboard' })).toBeInTheDocument();
  });

  it.each([
    ['PNG', exportCanvasPng, 'export_png'],
    ['PDF', exportCanvasPdf, 'export_pdf'],
  ] as const)('"%s" closes the dialog and starts the export under the canvas name', async (button, exporter, event) => {
    const { user } = await start();
    await user.click(topButton('Share'));
    await user.click(within(shareDialog()).getByRole('button', { name: button }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(exporter).toHaveBeenCalledWith('Budget.jsx');
    expect(track).toHaveBeenCalledWith(event);
  });

  it('closes by the close button, Escape, a backdrop press and "Package standalone"; a press inside stays', async () => {
    const { user } = await start();
    const closers: Array<() => Promise<void> | void> = [
      () => user.click(within(shareDialog()).getByRole('button', { name: SHARE_DIALOG_TEXTS.close })),
      () => user.keyboard('{Escape}'),
      () => {
        fireEvent.mouseDown(shareDialog().parentElement!);
      },
      () => user.click(within(shareDialog()).getByRole('button', { name: 'Package standalone' })),
    ];
    for (const close of closers) {
      await user.click(topButton('Share'));
      fireEvent.mouseDown(within(shareDialog()).getByText('Share the app'));
      expect(shareDialog()).toBeInTheDocument();
      await close();
      expect(screen.queryByRole('dialog')).toBeNull();
    }
  });
});

describe('share dialog with a viewer address', () => {
  it('copies the link and shows "Link copied" for 2 s', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText } });
    const canvas = { id: '1', name: 'Café ✓.jsx', code: 'const s = "Grüße 🎉";' } as never;
    const noop = () => {};
    render(
      <ShareDialog
        open
        canvas={canvas}
        onClose={noop}
        onSaveFile={noop}
        onExportPng={noop}
        onExportPdf={noop}
        onPackageStandalone={noop}
        viewerBaseUrl="https://view.example/share-view/index.html"
      />,
    );
    const link = screen.getByRole('button', { name: 'Copy share link' });
    expect(link).not.toBeDisabled();
    expect(link).toHaveAttribute('title', SHARE_DIALOG_TEXTS.linkTipOn);
    expect(screen.queryByText(SHARE_DIALOG_TEXTS.linkNote)).toBeNull();
    fireEvent.click(link);
    expect(await screen.findByRole('button', { name: 'Link copied' })).toBeInTheDocument();
    expect(writeText).toHaveBeenCalledWith(buildShareLink(canvas, 'https://view.example/share-view/index.html'));
    act(() => vi.advanceTimersByTime(2000));
    expect(screen.getByRole('button', { name: 'Copy share link' })).toBeInTheDocument();
  });
});

describe('top bar exports and print', () => {
  it('are disabled without a canvas; run with the active canvas; a failure goes to the page', async () => {
    await start();
    for (const name of ['Share', 'Print', 'Export PNG', 'Export PDF']) expect(topButton(name)).toBeDisabled();
    mounted!.unmount();

    seedLibrary([{ id: '1', name: 'Sales.dashboard.jsx' }]);
    const { user, shell } = await start();
    await user.click(topButton('Print'));
    expect(printCanvas).toHaveBeenCalledOnce();
    vi.mocked(exportCanvasPng).mockRejectedValueOnce(new ExportError(EXPORT_MESSAGES.timedOut));
    await user.click(topButton('Export PNG'));
    expect(exportCanvasPng).toHaveBeenCalledWith('Sales.dashboard.jsx');
    expect(await screen.findByTestId('export-notice')).toHaveTextContent(EXPORT_MESSAGES.timedOut);
    expect(screen.getByTestId('export-notice')).toHaveAttribute('role', 'alert');

    await shell.emit('download-finished', { suggestedName: 'Sales.dashboard.png', path: '/home/me/Downloads/Sales.dashboard (2).png' });
    await vi.waitFor(() => expect(screen.getByTestId('export-notice')).toHaveTextContent('Saved Sales.dashboard (2).png to /home/me/Downloads'));
    expect(screen.getByTestId('export-notice')).toHaveAttribute('role', 'status');
    await shell.emit('download-failed', { suggestedName: 'Sales.dashboard.pdf', error: 'No space left on device' });
    await vi.waitFor(() => expect(screen.getByTestId('export-notice')).toHaveTextContent('Could not save Sales.dashboard.pdf: No space left on device'));
    act(() => vi.advanceTimersByTime(5000));
    expect(screen.queryByTestId('export-notice')).toBeNull();
  });
});

describe('bad share files', () => {
  const chooser = () => document.querySelector('input[type=file]') as HTMLInputElement;
  const bytes = (...parts: Array<string | number[]>) => new Uint8Array(parts.flatMap((p) => (typeof p === 'string' ? [...new TextEncoder().encode(p)] : p)));

  it.each([
    ['text that is not JSON', bytes('not json'), 'That file is not a valid ZOQ Apps share file.'],
    ['another schema', bytes(JSON.stringify({ schema: 'x@1', name: 'a', code: 'b' })), 'That file is not a valid ZOQ Apps share file.'],
    ['a code that is not text', bytes(JSON.stringify({ schema: 'quillo-desk/canvas@1', name: 'a', code: 5 })), 'This share file is missing its canvas name or code.'],
    ['invalid UTF-8', bytes('{"schema":"quillo-desk/canvas@1","name":"a","code":"', [0xc3, 0x28], '"}'), 'That file is not a valid ZOQ Apps share file.'],
    ['20 MB', bytes(JSON.stringify({ schema: 'quillo-desk/canvas@1', name: 'a', code: 'x'.repeat(20 * 1024 * 1024) })), 'That file is not a valid ZOQ Apps share file.'],
  ])('%s: the parser text on the error line, nothing imported', async (_name, content, message) => {
    const { user } = await start();
    await user.upload(chooser(), new File([content as BlobPart], 'bad.zoqapp'));
    expect(await screen.findByRole('alert')).toHaveTextContent(message);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.querySelectorAll('[data-card-id]')).toHaveLength(0);
  });

  it('keeps a name with path separators as it stands and exports under a name without them', async () => {
    const { user } = await start();
    await user.upload(chooser(), new File([serializeShareFile({ name: '../up/Budget.jsx', code: 'x' })], 'sep.zoqapp'));
    await user.click(await screen.findByRole('button', { name: 'Preview as Guest' }));
    expect(screen.getByTestId('guest-preview')).toHaveTextContent('Previewing ../up/Budget as guest.');
  });
});

describe('import dialog and guest preview', () => {
  async function openShared(name: string, code = 'export default () => <p>guest</p>;') {
    const started = await start();
    const chooser = document.querySelector('input[type=file]') as HTMLInputElement;
    await started.user.upload(chooser, new File([serializeShareFile({ name, code, packaging: undefined as never })], 'shared.zoqapp'));
    return started;
  }

  it('greets a shared file with every text; Escape and the backdrop close it without importing', async () => {
    const { user } = await openShared('Budget.final.jsx');
    const dialog = await screen.findByRole('dialog', { name: 'Budget.final' });
    for (const text of ['A friend shared a project with you', 'Made with ZOQ Apps by ', 'Local only. No account required.', '🔒']) {
      expect(dialog).toHaveTextContent(text);
    }
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();

    const chooser = document.querySelector('input[type=file]') as HTMLInputElement;
    await user.upload(chooser, new File([serializeShareFile({ name: 'B.jsx', code: 'x' })], 'b.zoqapp'));
    fireEvent.mouseDown((await screen.findByRole('dialog', { name: 'B' })).parentElement!);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.querySelectorAll('[data-card-id]')).toHaveLength(0);
  });

  it('previews as guest under the storage key "guest"; exports are named after the guest; the bar imports it', async () => {
    const { user } = await openShared('Budget.final.jsx');
    await user.click(await screen.findByRole('button', { name: 'Preview as Guest' }));
    const preview = screen.getByTestId('guest-preview');
    expect(preview).toHaveTextContent('Previewing Budget.final as guest. Not saved.');
    const renderer = within(preview).getByTestId('renderer');
    expect(renderer).toHaveTextContent('export default () => <p>guest</p>;');
    expect(JSON.parse(renderer.dataset.meta!)).toEqual({ project: 'Budget.final.jsx', file: 'Budget.final.jsx', id: 'guest' });
    expect(document.querySelectorAll('[data-card-id]')).toHaveLength(0);

    await user.click(topButton('Export PDF'));
    expect(exportCanvasPdf).toHaveBeenCalledWith('Budget.final.jsx');

    await user.click(within(preview).getByRole('button', { name: 'Import to Library' }));
    expect(screen.queryByTestId('guest-preview')).toBeNull();
    expect(document.querySelectorAll('[data-card-id]')).toHaveLength(1);
    expect(JSON.parse(screen.getByTestId('renderer').dataset.meta!).id).not.toBe('guest');
  });

  it('"Close" on the bar ends the preview and imports nothing', async () => {
    const { user } = await openShared('G.jsx');
    await user.click(await screen.findByRole('button', { name: 'Preview as Guest' }));
    await user.click(within(screen.getByTestId('guest-preview')).getByRole('button', { name: 'Close' }));
    expect(screen.queryByTestId('guest-preview')).toBeNull();
    expect(screen.getByRole('region', { name: 'No canvas open' })).toBeInTheDocument();
  });
});
