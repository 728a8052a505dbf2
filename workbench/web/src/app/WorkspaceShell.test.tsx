import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { trackEvent } from '../analytics/analytics';
import { EDITOR_DRAFT_KEY } from '../library/canvasStorage';
import { serializeShareFile } from '../sharing/shareFile';
import { FOCUS_RING } from '../ui/focusRing';
import { mountShell, seedLibrary } from './testing';

vi.mock('../analytics/analytics', async (original) => ({
  ...(await original<typeof import('../analytics/analytics')>()),
  trackEvent: vi.fn(),
  initAnalytics: vi.fn(async () => null),
}));
vi.mock('../renderer/CanvasRenderer', () => ({
  CanvasRenderer: ({ code, meta, hidden }: { code: string; meta: { project: string; file: string; id: string }; hidden?: boolean }) =>
    hidden ? null : (
      <div data-testid="renderer" data-meta={JSON.stringify(meta)}>
        {code}
      </div>
    ),
}));

const track = vi.mocked(trackEvent);
let mounted: Awaited<ReturnType<typeof mountShell>> | null = null;
let readText: ReturnType<typeof vi.fn>;

// Whole-page renders with many simulated key presses: slow on a busy two-core machine.
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  localStorage.clear();
  track.mockClear();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  readText = vi.fn(async () => '');
});
afterEach(() => {
  mounted?.unmount();
  mounted = null;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function start() {
  mounted = await mountShell();
  // After user-event's set-up, which puts a clipboard stub of its own in place.
  Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { readText } });
  return mounted;
}

const cards = () => [...document.querySelectorAll<HTMLElement>('[data-card-id]')];

const editorDialog = () => screen.getByRole('dialog');
const codeArea = () => screen.getByLabelText('Paste your code or HTML here') as HTMLTextAreaElement;

describe('empty state and top bar', () => {
  it('shows the empty state, the empty library and the top bar of a first start', async () => {
    await start();
    expect(screen.getByRole('navigation', { name: 'App actions' })).toHaveTextContent(/^ZOQ Apps by \S+/);
    const empty = screen.getByRole('region', { name: 'No canvas open' });
    expect(empty).toHaveTextContent('Paste what you copied from ChatGPT or Gemini, and watch it come to life.');
    expect(empty).toHaveTextContent('Click New to paste it in, or drop a file here.');
    expect(empty).toHaveTextContent('Ctrl+V to paste · Ctrl+O to open a file');
    expect(within(empty).getByRole('button', { name: 'Open a shared file' })).toBeInTheDocument();
    expect(screen.getByRole('listbox', { name: 'Saved canvases' })).toHaveTextContent('Nothing saved yet. Use New or Load above.');
    expect(screen.getByRole('button', { name: 'Edit canvas code' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Edit canvas code' })).toHaveAttribute('title', 'Edit code');
    expect(document.getElementById('tovik-render-container')).toContainElement(empty);
  });

  it('gives every control the one focus ring', async () => {
    seedLibrary([{ id: '1', name: 'A.jsx' }]);
    await start();
    const controls = [...document.querySelectorAll('button, input:not([type=file]), select, textarea')];
    expect(controls.length).toBeGreaterThan(8);
    for (const control of controls) expect(control.className, control.outerHTML).toContain(FOCUS_RING);
  });

  it('puts a share file that does not parse, and a read failure, on the error line for 5 s; greets a good one with the import dialog', async () => {
    const { user } = await start();
    const chooser = document.querySelector('input[type=file]') as HTMLInputElement;
    expect(chooser.accept).toBe('.zoqapp,.quillodesk,.json');
    await user.upload(chooser, new File(['not json'], 'x.zoqapp'));
    const alert = await screen.findByRole('alert');
    expect(alert.textContent).not.toBe('');
    expect(chooser.value).toBe('');
    act(() => vi.advanceTimersByTime(4900));
    expect(screen.getByRole('alert')).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(200));
    expect(screen.queryByRole('alert')).toBeNull();

    const readAsText = vi.spyOn(FileReader.prototype, 'readAsArrayBuffer').mockImplementationOnce(function (this: FileReader) {
      setTimeout(() => this.onerror?.(new ProgressEvent('error') as ProgressEvent<FileReader>));
    });
    await user.upload(chooser, new File(['x'], 'gone.zoqapp'));
    expect(await screen.findByRole('alert')).toHaveTextContent('Failed to read gone.zoqapp.');

    const good = serializeShareFile({ name: 'S.jsx', code: 'x', packaging: undefined as never });
    await user.upload(chooser, new File([good], 'ok.zoqapp'));
    await act(async () => undefined);
    expect(readAsText).toHaveBeenCalledTimes(2);
    await user.click(within(await screen.findByRole('dialog', { name: 'S' })).getByRole('button', { name: 'Import to Library' }));
    expect(await screen.findByTestId('renderer')).toHaveTextContent('x');
    expect(cards().map((c) => c.textContent)).toEqual([expect.stringMatching(/^Simport/)]);
  });
});

describe('paste flow and editor', () => {
  it('Ctrl+V opens the editor with the clipboard text; saving renders it and lists it', async () => {
    readText.mockResolvedValue('<!doctype html><h1>Hi</h1>');
    const { user } = await start();
    await user.keyboard('{Control>}v{/Control}');
    expect(await screen.findByRole('dialog', { name: 'Create New App' })).toBeInTheDocument();
    expect(codeArea().value).toBe('<!doctype html><h1>Hi</h1>');
    expect(screen.getByRole('button', { name: 'Load' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'New' })).toBeDisabled();
    expect(screen.getByPlaceholderText('e.g. My Fitness Tracker')).toBe(screen.getByRole('textbox', { name: 'App Name' }));
    expect(screen.getByRole('combobox', { name: 'Category' })).toHaveDisplayValue('Uncategorized');

    await user.type(screen.getByLabelText('App Name'), 'Greeting');
    await user.click(screen.getByRole('button', { name: 'Run App' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    const renderer = screen.getByTestId('renderer');
    expect(renderer).toHaveTextContent('<!doctype html><h1>Hi</h1>');
    expect(cards()).toHaveLength(1);
    const id = cards()[0].dataset.cardId!;
    expect(cards()[0]).toHaveAttribute('aria-selected', 'true');
    expect(cards()[0]).toHaveTextContent('Greeting');
    expect(screen.getByTestId(`canvas-card-${id}`)).toBeInTheDocument();
    expect(JSON.parse(renderer.dataset.meta!)).toEqual({ project: 'Greeting', file: 'Greeting.jsx', id });
  });

  it.each([
    ['a refused read', () => readText.mockRejectedValue(new DOMException('denied', 'NotAllowedError'))],
    ['an empty clipboard', () => readText.mockResolvedValue('')],
  ])('Ctrl+V with %s opens an empty editor', async (_, arrange) => {
    arrange();
    const { user } = await start();
    await user.keyboard('{Control>}v{/Control}');
    await screen.findByRole('dialog');
    expect(codeArea().value).toBe('');
    expect(screen.getByRole('button', { name: 'Run App' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Run App' })).toHaveDescription('Paste code to enable saving');
  });

  it('ignores Ctrl+V with a canvas open and inside a text field', async () => {
    readText.mockResolvedValue('x');
    seedLibrary([{ id: '1', name: 'A.jsx' }]);
    const { user } = await start();
    await user.keyboard('{Control>}v{/Control}');
    await user.click(screen.getByRole('button', { name: 'Delete A.jsx' }));
    await user.click(screen.getByRole('button', { name: 'Confirm delete A.jsx' }));
    await user.click(screen.getByRole('searchbox', { name: 'Search projects' }));
    await user.keyboard('{Control>}v{/Control}');
    await act(async () => undefined);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(readText).not.toHaveBeenCalled();
  });

  it('cancel: blank closes at once; text arms, a second press discards, an expired arming arms again', async () => {
    const { user } = await start();
    await user.click(screen.getByRole('button', { name: 'New' }));
    await user.click(screen.getByRole('button', { name: 'Cancel new canvas' }));
    expect(screen.queryByRole('dialog')).toBeNull();

    await user.click(screen.getByRole('button', { name: 'New' }));
    await user.type(codeArea(), 'abc');
    await user.click(screen.getByRole('button', { name: 'Cancel new canvas' }));
    expect(screen.getByRole('button', { name: 'Confirm discard draft' })).toHaveTextContent('Confirm discard');
    expect(editorDialog()).toHaveTextContent('Cancel armed. Click again within three seconds to discard the draft.');
    act(() => vi.advanceTimersByTime(3000));
    expect(screen.getByRole('button', { name: 'Cancel new canvas' })).toHaveTextContent('Cancel');
    expect(editorDialog()).not.toHaveTextContent('Cancel armed.');

    codeArea().focus();
    await user.keyboard('{Escape}');
    expect(screen.getByRole('button', { name: 'Confirm discard draft' })).toBeInTheDocument();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(localStorage.getItem(EDITOR_DRAFT_KEY)).toBeNull();
  });

  it('Ctrl+S with nothing to save sets the notice for 2.5 s; with text it saves; F6 leaves the text area', async () => {
    const { user } = await start();
    await user.click(screen.getByRole('button', { name: 'New' }));
    codeArea().focus();
    await user.keyboard('{Control>}s{/Control}');
    expect(editorDialog()).toHaveTextContent('Cannot save. Paste code to enable.');
    act(() => vi.advanceTimersByTime(2500));
    expect(editorDialog()).not.toHaveTextContent('Cannot save.');

    await user.keyboard('x{F6}');
    expect(screen.getByRole('button', { name: 'Cancel new canvas' })).toHaveFocus();
    codeArea().focus();
    await user.keyboard('{Control>}S{/Control}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(cards()[0]).toHaveTextContent('NewComponent');
  });

  it('Tab inserts a tab in place of the selection; Shift+Tab outdents the first line only', async () => {
    const { user } = await start();
    await user.click(screen.getByRole('button', { name: 'New' }));
    fireEvent.change(codeArea(), { target: { value: 'a\nb\nc' } });
    codeArea().focus();
    codeArea().setSelectionRange(0, 5);
    await user.keyboard('{Tab}');
    expect(codeArea().value).toBe('\t');
    act(() => vi.advanceTimersByTime(20));
    expect(codeArea().selectionStart).toBe(1);

    fireEvent.change(codeArea(), { target: { value: '    x\n\ty' } });
    codeArea().setSelectionRange(4, 8);
    await user.keyboard('{Shift>}{Tab}{/Shift}');
    expect(codeArea().value).toBe('  x\n\ty');
    act(() => vi.advanceTimersByTime(20));
    expect([codeArea().selectionStart, codeArea().selectionEnd]).toEqual([2, 6]);
  });

  it('restores a draft at start; typing removes the note', async () => {
    localStorage.setItem(EDITOR_DRAFT_KEY, 'draft code');
    const { user } = await start();
    expect(screen.getByRole('dialog', { name: 'Create New App' })).toHaveTextContent('Draft restored');
    expect(codeArea().value).toBe('draft code');
    await user.type(codeArea(), '!');
    expect(editorDialog()).not.toHaveTextContent('Draft restored');
    expect(localStorage.getItem(EDITOR_DRAFT_KEY)).toBe('draft code!');
  });

  it.each([
    ['clicking a card', 'B.jsx'],
    ['Duplicate', 'Duplicate'],
    ['Delete, confirmed', 'Delete B.jsx'],
  ])('a restored draft closed by %s leaves no note for New', async (_label, control) => {
    seedLibrary([
      { id: '1', name: 'A.jsx' },
      { id: '2', name: 'B.jsx' },
    ]);
    localStorage.setItem(EDITOR_DRAFT_KEY, 'draft code');
    const { user } = await start();
    expect(editorDialog()).toHaveTextContent('Draft restored');
    const card = within(screen.getByTestId('canvas-card-2'));
    if (control === 'B.jsx') await user.click(card.getByTitle('B.jsx'));
    else if (control === 'Duplicate') await user.click(card.getByRole('button', { name: 'Duplicate' }));
    else {
      await user.click(card.getByRole('button', { name: 'Delete B.jsx' }));
      await user.click(card.getByRole('button', { name: 'Confirm delete B.jsx' }));
    }
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(localStorage.getItem(EDITOR_DRAFT_KEY)).toBeNull();
    await user.click(screen.getByRole('button', { name: 'New' }));
    expect(editorDialog()).not.toHaveTextContent('Draft restored');
    expect(codeArea().value).toBe('');
  });

  it('edits a canvas: fields filled, Save Changes; an empty App Name keeps the name', async () => {
    seedLibrary([
      { id: '1', name: 'Budget.jsx', code: 'old', categoryId: 'cat-finance' },
      { id: '2', name: 'Other.jsx' },
    ]);
    const { user } = await start();
    await user.click(screen.getByRole('button', { name: 'Edit code for Budget.jsx' }));
    expect(screen.getByRole('dialog', { name: 'Edit App' })).toBeInTheDocument();
    expect(screen.getByLabelText('App Name')).toHaveValue('Budget');
    expect(screen.getByRole('combobox', { name: 'Category' })).toHaveValue('cat-finance');
    expect(screen.getByRole('button', { name: 'Edit code for Other.jsx' })).toBeDisabled();
    await user.clear(screen.getByLabelText('App Name'));
    fireEvent.change(codeArea(), { target: { value: 'new code' } });
    await user.click(screen.getByRole('button', { name: 'Save Changes' }));
    expect(screen.getByTestId('renderer')).toHaveTextContent('new code');
    expect(screen.getByTestId('canvas-card-1')).toHaveAttribute('aria-selected', 'true');
  });

  it('selecting another canvas while the editor holds text closes it without a draft', async () => {
    seedLibrary([
      { id: '1', name: 'A.jsx', code: 'code of A' },
      { id: '2', name: 'B.jsx', code: 'code of B' },
    ]);
    const { user } = await start();
    await user.click(screen.getByRole('button', { name: 'New' }));
    await user.type(codeArea(), 'unsaved');
    await user.click(screen.getByTitle('B.jsx'));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByTestId('renderer')).toHaveTextContent('code of B');
    expect(localStorage.getItem(EDITOR_DRAFT_KEY)).toBeNull();
  });
});

describe('dropped files', () => {
  const drop = (file: File) => {
    const area = document.getElementById('tovik-render-container')!;
    const dataTransfer = { types: ['Files'], files: [file], dropEffect: 'none' };
    fireEvent.dragOver(area, { dataTransfer });
    fireEvent.drop(area, { dataTransfer });
  };

  it('an unsupported file sets the error line; NOTES.TXT opens as a canvas and clears it', async () => {
    await start();
    drop(new File(['<p>x</p>'], 'page.html'));
    expect(screen.getByRole('alert')).toHaveTextContent('Couldn\'t open "page.html". Try pasting the code instead.');
    drop(new File(['notes'], 'NOTES.TXT'));
    await waitFor(() => expect(screen.getByTestId('renderer')).toHaveTextContent('notes'));
    expect(cards()[0]).toHaveTextContent('NOTES');
  });

  it('is not taken while the editor is open', async () => {
    const { user } = await start();
    await user.click(screen.getByRole('button', { name: 'New' }));
    drop(new File(['x'], 'a.jsx'));
    await act(async () => undefined);
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    expect(cards()).toHaveLength(0);
  });
});

describe('analytics of the shell', () => {
  it('sends app_launched, canvas_rendered per shown canvas and canvas_render_failed for error messages', async () => {
    seedLibrary([{ id: '1', name: 'A.jsx' }]);
    const { user } = await start();
    await waitFor(() => expect(track).toHaveBeenCalledWith('app_launched', { context: 'desktop' }));
    expect(track.mock.calls.filter(([name]) => name === 'canvas_rendered')).toHaveLength(1);
    await user.click(screen.getByRole('button', { name: 'Edit canvas code' }));
    await user.keyboard('{Escape}');
    act(() => window.dispatchEvent(new MessageEvent('message', { data: { type: 'error', message: 'x' } })));
    act(() => window.dispatchEvent(new MessageEvent('message', { data: { type: 'rendered' } })));
    expect(track.mock.calls.filter(([name]) => name === 'canvas_render_failed')).toHaveLength(1);
  });
});
