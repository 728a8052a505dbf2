import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { clearLoadLog, getLoadLog } from '../loadLog';
import { FOCUS_RING } from '../ui/focusRing';
import { CanvasFrame } from './CanvasFrame';
import { CanvasRenderer } from './CanvasRenderer';
import { buildFixRequest } from './fixRequest';
import { RENDER_ERROR_HINTS } from './hints';
import type { RenderMeta } from './renderMeta';
import { SEARCH_PAUSE_MS } from '../utils/searchTyping';
import { SPARE_DELAY_MS } from './useCanvasFrame';

const FRAME_SRC = 'quillo://canvas/canvas-runtime/index.html';
const META: RenderMeta = { project: 'Sales', file: 'dash.jsx', id: '1700000000000' };
/** Until a spare page loads: the page's next paint (a faked animation frame comes every 16 ms), then the delay. */
const SPARE_WAIT_MS = 16 + SPARE_DELAY_MS + 1;

function frameElement(): HTMLIFrameElement {
  return document.getElementById('canvas-iframe') as HTMLIFrameElement;
}

/** The frame page loaded behind the visible one, if any. */
function spareElement(): HTMLIFrameElement | null {
  return framePages().find((f) => f.id === '') ?? null;
}

function framePages(): HTMLIFrameElement[] {
  return Array.from(document.querySelectorAll('iframe')).filter((f) => f.title === 'Canvas Runtime');
}

/** Spies on what the bridge posts to a frame, and posts as that frame (or as another window). */
function fakeFrame(element: HTMLIFrameElement = frameElement()) {
  const win = element.contentWindow!;
  const posted = vi.spyOn(win, 'postMessage').mockImplementation(() => {});
  const post = (data: unknown, source: Window | null = win, origin = 'quillo://canvas') =>
    act(() => {
      window.dispatchEvent(new MessageEvent('message', { data, source, origin }));
    });
  const sent = () => posted.mock.calls.map((call) => call[0] as { type: string; [member: string]: unknown });
  return { win, posted, post, sent, renders: () => sent().filter((m) => m.type === 'render') };
}

function mount(code: string | null, meta: RenderMeta | null = META) {
  const view = render(<CanvasFrame code={code} meta={meta} frameSrc={FRAME_SRC} />);
  return { ...view, frame: fakeFrame(), update: (c: string | null, m: RenderMeta | null = meta) => view.rerender(<CanvasFrame code={c} meta={m} frameSrc={FRAME_SRC} />) };
}

let clipboardWrite: ReturnType<typeof vi.fn>;
beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  clearLoadLog();
  clipboardWrite = vi.fn(() => Promise.resolve());
  Object.defineProperty(navigator, 'clipboard', { value: { writeText: clipboardWrite }, configurable: true });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('CanvasFrame: the frame element', () => {
  it('keeps its id, title and address on the canvas origin', () => {
    mount('x');
    const frame = frameElement();
    expect(frame.title).toBe('Canvas Runtime');
    expect(frame.getAttribute('src')).toBe(FRAME_SRC);
    // No top navigation: a canvas cannot take the workbench page away.
    expect(frame.getAttribute('sandbox')!.split(' ').sort()).toEqual(
      ['allow-downloads', 'allow-forms', 'allow-modals', 'allow-popups', 'allow-same-origin', 'allow-scripts'],
    );
  });

  it('defaults to the frame page on quillo://canvas/', () => {
    render(<CanvasRenderer code="" meta={META} />);
    expect(frameElement().getAttribute('src')).toBe('quillo://canvas/canvas-runtime/index.html');
  });
});

describe('CanvasFrame: renders', () => {
  it('holds the code until ready, then posts it with the kind, the canvas id and the frame origin', () => {
    const { frame } = mount('<!DOCTYPE html><p>hi</p>');
    expect(frame.posted).not.toHaveBeenCalled();
    frame.post({ type: 'ready' });
    expect(frame.posted.mock.calls).toEqual([
      [{ type: 'storageSnapshot', epoch: expect.any(Number), storageKey: META.id, items: [], seq: 0 }, 'quillo://canvas'],
      [{ type: 'render', code: '<!DOCTYPE html><p>hi</p>', kind: 'html', storageKey: META.id }, 'quillo://canvas'],
    ]);
  });

  it('posts only the latest code when it changed twice before ready', () => {
    const { frame, update } = mount('export default () => 1');
    update('export default () => 2');
    update('export default () => 3');
    frame.post({ type: 'ready' });
    expect(frame.renders()).toEqual([{ type: 'render', code: 'export default () => 3', kind: 'component', storageKey: META.id }]);
  });

  it('posts every change of a canvas to its frame, and the duplicate canvas to a fresh one under its own key', () => {
    const { frame, update } = mount('a');
    frame.post({ type: 'ready' });
    update('b');
    update('b', { ...META, id: 'copy-2' });
    const second = fakeFrame();
    second.post({ type: 'ready' });
    update('b', { ...META, id: 'copy-2', project: 'Renamed' });
    expect(frame.renders().map((m) => [m.code, m.storageKey])).toEqual([
      ['a', META.id],
      ['b', META.id],
    ]);
    expect(second.renders().map((m) => [m.code, m.storageKey])).toEqual([['b', 'copy-2']]);
  });

  it('sends null code as the empty string, and no storage key without meta', () => {
    const { frame } = mount(null, null);
    frame.post({ type: 'ready' });
    expect(frame.renders()).toEqual([{ type: 'render', code: '', kind: 'component', storageKey: undefined }]);
  });

  it('finds no held code at a second ready (the frame reloaded itself)', () => {
    const { frame } = mount('a');
    frame.post({ type: 'ready' });
    frame.post({ type: 'ready' });
    expect(frame.renders()).toHaveLength(1);
  });

  it('holds code under StrictMode without posting twice or reloading the frame', () => {
    render(
      <StrictMode>
        <CanvasFrame code="a" meta={META} frameSrc={FRAME_SRC} />
      </StrictMode>,
    );
    const frame = fakeFrame();
    frame.post({ type: 'ready' });
    expect(frame.renders()).toHaveLength(1);
  });
});

describe('CanvasFrame: messages', () => {
  it('ignores messages from any other window, and data that is not an object', () => {
    const { frame } = mount('a');
    const other = document.createElement('iframe');
    document.body.append(other);
    frame.post({ type: 'ready' }, other.contentWindow);
    frame.post({ type: 'ready' }, window);
    frame.post({ type: 'ready' }, null);
    frame.post('ready');
    frame.post(null);
    expect(frame.posted).not.toHaveBeenCalled();
    expect(screen.getByText('Loading Compiler & Libraries...')).toBeTruthy();
    other.remove();
  });

  it('shows the overlay until ready, then the libraries badge until rendered', () => {
    const { frame } = mount('a');
    expect(screen.getByTestId('canvas-loading').textContent).toBe('Loading Compiler & Libraries...');
    frame.post({ type: 'ready' });
    expect(screen.queryByTestId('canvas-loading')).toBeNull();
    frame.post({ type: 'loadingLibs', libs: ['left-pad', 'dayjs'] });
    expect(screen.getByTestId('canvas-loading-libs').textContent).toBe('Loading libraries: left-pad, dayjs...');
    frame.post({ type: 'rendered' });
    expect(screen.queryByTestId('canvas-loading-libs')).toBeNull();
  });

  it('empties the badge for libs that is not an array', () => {
    const { frame } = mount('a');
    frame.post({ type: 'ready' });
    frame.post({ type: 'loadingLibs', libs: ['x'] });
    frame.post({ type: 'loadingLibs', libs: 'x' });
    expect(screen.queryByTestId('canvas-loading-libs')).toBeNull();
  });

  it('shows the error panel with its hint, also after rendered, until the next render', () => {
    const { frame, update } = mount('a');
    frame.post({ type: 'ready' });
    frame.post({ type: 'loadingLibs', libs: ['x'] });
    frame.post({ type: 'rendered' });
    frame.post({ type: 'error', message: "ReferenceError: Can't find variable: Chart" });
    const panel = screen.getByTestId('canvas-error');
    expect(panel.textContent).toContain('Runtime Error');
    expect(panel.textContent).toContain(RENDER_ERROR_HINTS[4].hint);
    expect(panel.querySelector('pre')!.textContent).toBe("ReferenceError: Can't find variable: Chart");
    expect(screen.getByText('then send it to ChatGPT, Claude, or Gemini for a corrected version')).toBeTruthy();
    expect(screen.queryByTestId('canvas-loading-libs')).toBeNull();

    update('b');
    expect(screen.queryByTestId('canvas-error')).toBeNull();
  });

  it('clears the error on rendered, and hides the badge while an error shows', () => {
    const { frame } = mount('a');
    frame.post({ type: 'ready' });
    frame.post({ type: 'error', message: 'boom' });
    frame.post({ type: 'loadingLibs', libs: ['x'] });
    expect(screen.queryByTestId('canvas-loading-libs')).toBeNull();
    frame.post({ type: 'rendered' });
    expect(screen.queryByTestId('canvas-error')).toBeNull();
  });

  it('shows the panel instead of the overlay when an error comes before ready', () => {
    const { frame } = mount('a');
    frame.post({ type: 'error', message: 'Unable to load the Babel runtime.' });
    expect(screen.queryByTestId('canvas-loading')).toBeNull();
    expect(screen.getByTestId('canvas-error').textContent).toContain(RENDER_ERROR_HINTS[3].hint);
  });

  it.each([[undefined], [42], [{ text: 'x' }]])('shows "Unknown runtime error." for the message %j', (message) => {
    const { frame } = mount('a');
    frame.post({ type: 'ready' });
    frame.post({ type: 'error', message });
    expect(screen.getByTestId('canvas-error').querySelector('pre')!.textContent).toBe('Unknown runtime error.');
  });

  it('ignores types it does not handle', () => {
    const { frame } = mount('a');
    frame.post({ type: 'ready' });
    frame.post({ type: 'screenshot-error', message: 'nope' });
    frame.post({ type: 'render', code: 'loop' });
    expect(screen.queryByTestId('canvas-error')).toBeNull();
    expect(frame.renders()).toHaveLength(1);
  });

  it('logs every load report with the current canvas project and file', () => {
    const { frame, update } = mount('a');
    frame.post({ type: 'ready' });
    const report = {
      kind: 'component',
      dependencies: [{ name: 'left-pad', source: 'cdn:esm.sh', status: 'failed', error: 'Unable to load external dependency' }],
      status: 'error',
      error: 'Unable to load external dependency',
      project: 'Spoofed',
    };
    frame.post({ type: 'loadReport', report });
    update('a', { project: '', file: 'other.jsx', id: '2' });
    const second = fakeFrame();
    second.post({ type: 'ready' });
    second.post({ type: 'loadReport', report: { kind: 'html', dependencies: [], status: 'rendered', error: null } });
    second.post({ type: 'loadReport' });
    // The first canvas's page is gone: a late report of it is not logged.
    frame.post({ type: 'loadReport', report });

    const log = getLoadLog();
    expect(log.map((e) => [e.project, e.file, e.kind, e.status])).toEqual([
      ['Untitled', 'other.jsx', 'html', 'rendered'],
      ['Sales', 'dash.jsx', 'component', 'error'],
    ]);
    expect(log[1].dependencies).toEqual(report.dependencies);
  });

  it('stops listening when unmounted', () => {
    const { frame, unmount } = mount('a');
    unmount();
    expect(() => frame.post({ type: 'loadReport', report: { kind: 'html', dependencies: [], status: 'rendered', error: null } })).not.toThrow();
    expect(getLoadLog()).toEqual([]);
  });
});

describe('CanvasFrame: fix request', () => {
  function failing() {
    const view = mount('  export default () => <Chart />  ');
    view.frame.post({ type: 'ready' });
    view.frame.post({ type: 'error', message: 'Chart is not defined' });
    return view;
  }

  it('copies the fix request and says so for 2500 ms', async () => {
    vi.useFakeTimers();
    failing();
    const button = screen.getByRole('button', { name: 'Copy a fix request for your AI' });
    expect(button.className).toContain(FOCUS_RING);
    await act(async () => {
      fireEvent.click(button);
    });
    expect(clipboardWrite).toHaveBeenCalledWith(buildFixRequest('  export default () => <Chart />  ', 'Chart is not defined'));
    expect(button.textContent).toBe('Copied \u2014 paste it into your AI chat');
    act(() => {
      vi.advanceTimersByTime(2499);
    });
    expect(button.textContent).toBe('Copied \u2014 paste it into your AI chat');
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(button.textContent).toBe('Copy a fix request for your AI');
  });

  it.each([
    ['refuses', () => Object.defineProperty(navigator, 'clipboard', { value: { writeText: () => Promise.reject(new Error('denied')) }, configurable: true })],
    ['is missing', () => Object.defineProperty(navigator, 'clipboard', { value: undefined, configurable: true })],
  ])('changes nothing visible when the clipboard %s', async (_why, breakClipboard) => {
    breakClipboard();
    failing();
    const button = screen.getByRole('button', { name: 'Copy a fix request for your AI' });
    await act(async () => {
      fireEvent.click(button);
    });
    expect(button.textContent).toBe('Copy a fix request for your AI');
  });
});

describe('CanvasFrame: canvas storage kept in the workbench page', () => {
  beforeEach(() => localStorage.clear());

  it('sends each render its snapshot and keeps the own frame writes under the rendered canvas id', () => {
    const { frame, update } = mount('a');
    frame.post({ type: 'ready' });
    const [snapshot] = frame.sent();
    expect(snapshot).toMatchObject({ type: 'storageSnapshot', storageKey: META.id, items: [] });
    frame.post({ type: 'storageBound', epoch: snapshot.epoch });
    frame.post({ type: 'storageWrite', epoch: snapshot.epoch, seq: 1, op: 'set', name: 'note', value: 'hi', storageKey: 'someone-else' });
    // Another window, and the frame after leaving the canvas origin, are not heard.
    const other = document.createElement('iframe');
    document.body.append(other);
    frame.post({ type: 'storageWrite', epoch: snapshot.epoch, seq: 2, op: 'set', name: 'other', value: 'x' }, other.contentWindow);
    frame.post({ type: 'storageWrite', epoch: snapshot.epoch, seq: 3, op: 'set', name: 'moved', value: 'x' }, frame.win, 'https://elsewhere.test');
    expect(Object.keys(localStorage).filter((k) => k.startsWith('__cv__:'))).toEqual([`__cv__:${META.id}:note`]);

    // Every snapshot right before its render, each canvas in a page of its own.
    const pages = [frame];
    for (const meta of [{ ...META, id: 'second' }, META]) {
      update('a', meta);
      const page = fakeFrame();
      page.post({ type: 'ready' });
      pages.push(page);
    }
    expect(pages.map((page) => page.sent().map((m) => (m.type === 'storageSnapshot' ? [m.storageKey, m.items] : m.type)))).toEqual([
      [[META.id, []], 'render'],
      [['second', []], 'render'],
      [[META.id, [['note', 'hi']]], 'render'],
    ]);
    // A write of a page that is gone is not taken.
    frame.post({ type: 'storageWrite', epoch: snapshot.epoch, seq: 4, op: 'set', name: 'late', value: 'x' });
    expect(Object.keys(localStorage).filter((k) => k.startsWith('__cv__:'))).toEqual([`__cv__:${META.id}:note`]);
  });
});

describe('CanvasFrame: a frame page of its own for every canvas', () => {
  it('removes the shown page before the next canvas is sent, and takes the warm spare for it', () => {
    vi.useFakeTimers();
    const { frame, update } = mount('a');
    frame.post({ type: 'ready' });
    expect(spareElement()).toBeNull();
    frame.post({ type: 'rendered' });
    // The spare loads only after the shown canvas has settled.
    act(() => {
      vi.advanceTimersByTime(SPARE_WAIT_MS);
    });
    const spareEl = spareElement()!;
    expect(spareEl.getAttribute('aria-hidden')).toBe('true');
    expect(spareEl.style.visibility).toBe('hidden');
    const spare = fakeFrame(spareEl);
    spare.post({ type: 'ready' });
    // The spare renders nothing and is not heard beyond its ready.
    spare.post({ type: 'error', message: 'not shown' });
    expect(screen.queryByTestId('canvas-error')).toBeNull();
    expect(spare.sent()).toEqual([]);

    const first = frameElement();
    update('b', { ...META, id: 'other' });
    expect(first.isConnected).toBe(false);
    expect(frameElement()).toBe(spareEl);
    expect(spareEl.style.visibility).toBe('');
    // Warm: no loading overlay, the render posted at once.
    expect(screen.queryByTestId('canvas-loading')).toBeNull();
    expect(spare.renders()).toEqual([{ type: 'render', code: 'b', kind: 'component', storageKey: 'other' }]);
    expect(framePages()).toHaveLength(1);
  });

  it('keeps only a spare while hidden, and the next canvas renders in it', () => {
    vi.useFakeTimers();
    const view = render(<CanvasFrame code="a" meta={META} frameSrc={FRAME_SRC} />);
    const shown = fakeFrame();
    shown.post({ type: 'ready' });
    view.rerender(<CanvasFrame code={null} meta={null} frameSrc={FRAME_SRC} hidden />);
    expect(document.getElementById('canvas-iframe')).toBeNull();
    act(() => {
      vi.advanceTimersByTime(SPARE_WAIT_MS);
    });
    const spare = fakeFrame(spareElement()!);
    spare.post({ type: 'ready' });
    view.rerender(<CanvasFrame code="a" meta={META} frameSrc={FRAME_SRC} />);
    expect(spare.renders()).toEqual([{ type: 'render', code: 'a', kind: 'component', storageKey: META.id }]);
  });

  it('loads no spare while a canvas is on its way: one asked for while hidden waits for the canvas to settle', () => {
    vi.useFakeTimers();
    const view = render(<CanvasFrame code="a" meta={META} frameSrc={FRAME_SRC} />);
    const shown = fakeFrame();
    shown.post({ type: 'ready' });
    shown.post({ type: 'rendered' });
    act(() => {
      vi.advanceTimersByTime(SPARE_WAIT_MS);
    });
    fakeFrame(spareElement()!).post({ type: 'ready' });
    // The editor opens and closes at once (New, paste, Run App): the warm spare is taken.
    view.rerender(<CanvasFrame code={null} meta={null} frameSrc={FRAME_SRC} hidden />);
    view.rerender(<CanvasFrame code="b" meta={{ ...META, id: 'b' }} frameSrc={FRAME_SRC} />);
    act(() => {
      vi.advanceTimersByTime(10 * SPARE_WAIT_MS);
    });
    expect(spareElement()).toBeNull();
    fakeFrame().post({ type: 'rendered' });
    act(() => {
      vi.advanceTimersByTime(SPARE_WAIT_MS);
    });
    expect(spareElement()).not.toBeNull();
  });

  it('loads the spare only once the user has paused typing a search', () => {
    vi.useFakeTimers();
    // Keys typed ahead of the real clock: the tests after this one find the search paused.
    vi.advanceTimersByTime(60_000);
    const { frame } = mount('a');
    frame.post({ type: 'ready' });
    frame.post({ type: 'rendered' });
    const field = document.body.appendChild(Object.assign(document.createElement('input'), { type: 'search' }));
    // A search typed right after the canvas showed: a key every 150 ms.
    for (let key = 0; key < 5; key++) {
      act(() => {
        field.dispatchEvent(new Event('input', { bubbles: true }));
        vi.advanceTimersByTime(150);
      });
      expect(spareElement()).toBeNull();
    }
    act(() => {
      vi.advanceTimersByTime(SEARCH_PAUSE_MS - 150 - 1);
    });
    expect(spareElement()).toBeNull();
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(spareElement()).not.toBeNull();
    field.remove();
  });

  it('holds the first page back while the user types a search, but not a canvas chosen meanwhile or later', () => {
    vi.useFakeTimers();
    // Keys typed ahead of the real clock: the tests after this one find the search paused.
    vi.advanceTimersByTime(60_000);
    const field = document.body.appendChild(Object.assign(document.createElement('input'), { type: 'search' }));
    const typeKey = () => field.dispatchEvent(new Event('input', { bubbles: true }));
    typeKey();
    const view = render(<CanvasFrame code="a" meta={META} frameSrc={FRAME_SRC} />);
    expect(framePages()).toHaveLength(0);
    act(() => {
      vi.advanceTimersByTime(SEARCH_PAUSE_MS - 100);
      typeKey();
      vi.advanceTimersByTime(SEARCH_PAUSE_MS - 1);
    });
    expect(framePages()).toHaveLength(0);
    act(() => {
      vi.advanceTimersByTime(1);
    });
    const firstElement = frameElement();
    const first = fakeFrame(firstElement);
    first.post({ type: 'ready' });
    expect(first.renders()).toEqual([{ type: 'render', code: 'a', kind: 'component', storageKey: META.id }]);
    // A canvas chosen later is shown at once, typing or not.
    typeKey();
    view.rerender(<CanvasFrame code="b" meta={{ ...META, id: 'b' }} frameSrc={FRAME_SRC} />);
    expect(firstElement.isConnected).toBe(false);
    expect(frameElement().getAttribute('src')).toBe(FRAME_SRC);
    field.remove();
  });

  it('shows a canvas chosen while the first page is held back at once', () => {
    vi.useFakeTimers();
    // Keys typed ahead of the real clock: the tests after this one find the search paused.
    vi.advanceTimersByTime(60_000);
    const field = document.body.appendChild(Object.assign(document.createElement('input'), { type: 'search' }));
    field.dispatchEvent(new Event('input', { bubbles: true }));
    const view = render(<CanvasFrame code="a" meta={META} frameSrc={FRAME_SRC} />);
    expect(framePages()).toHaveLength(0);
    // A click on a search result, right after the last key.
    view.rerender(<CanvasFrame code="b" meta={{ ...META, id: 'b' }} frameSrc={FRAME_SRC} />);
    const shown = fakeFrame();
    shown.post({ type: 'ready' });
    expect(shown.renders()).toEqual([{ type: 'render', code: 'b', kind: 'component', storageKey: 'b' }]);
    field.remove();
  });

  it('holds no page back for typing outside a search field (the editor, then Run App)', () => {
    const area = document.body.appendChild(document.createElement('textarea'));
    area.dispatchEvent(new Event('input', { bubbles: true }));
    render(<CanvasFrame code="a" meta={META} frameSrc={FRAME_SRC} />);
    expect(framePages()).toHaveLength(1);
    area.remove();
  });

  it('loads no page before it may warm up', () => {
    const view = render(<CanvasFrame code="a" meta={META} frameSrc={FRAME_SRC} warm={false} />);
    expect(framePages()).toHaveLength(0);
    view.rerender(<CanvasFrame code="a" meta={META} frameSrc={FRAME_SRC} />);
    expect(frameElement().getAttribute('src')).toBe(FRAME_SRC);
  });
});
