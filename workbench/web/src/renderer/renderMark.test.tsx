import { act, cleanup, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CanvasFrame } from './CanvasFrame';
import {
  RENDER_MARK_KEY,
  clearRenderMark,
  markRendering,
  markSettled,
  readRenderMark,
  restartReason,
  stoppedMessage,
  type StopReason,
} from './renderMark';
import { useStoppedCanvas } from './useStoppedCanvas';

const listeners = new Map<string, (event: { event: string; payload: unknown }) => void>();
const shell = vi.hoisted(() => ({ desktop: false, answerCall: (): void => {} }));
vi.mock('@quillo/common/pageApi/index', () => ({
  isDesktopShell: () => shell.desktop,
  listen: (event: string, handler: (event: { event: string; payload: unknown }) => void) => {
    listeners.set(event, handler);
    return Promise.resolve(() => listeners.delete(event));
  },
  // The shell's answer comes when the test says so; events it held come before it.
  path: { sep: () => new Promise<string>((resolve) => (shell.answerCall = () => resolve('/'))) },
}));

const FRAME_SRC = 'quillo://canvas/canvas-runtime/index.html';
const META = { project: 'Spin', file: 'Spin.jsx', id: 'c1' };

beforeEach(() => {
  localStorage.clear();
  listeners.clear();
  shell.desktop = false;
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('the render mark', () => {
  it('names the canvas being rendered until the frame answers, and goes when nothing is shown', () => {
    markRendering('c1', 'Spin.jsx');
    expect(readRenderMark()).toEqual({ id: 'c1', name: 'Spin.jsx', rendering: true });
    markSettled('other');
    expect(readRenderMark()?.rendering).toBe(true);
    markSettled('c1');
    expect(readRenderMark()).toEqual({ id: 'c1', name: 'Spin.jsx', rendering: false });
    clearRenderMark();
    expect(localStorage.getItem(RENDER_MARK_KEY)).toBeNull();
  });

  it.each([
    ['not JSON', '{'],
    ['no id', '{"name":"x","rendering":true}'],
    ['a list', '[1]'],
  ])('reads a stored mark that is %s as none', (_case, text) => {
    localStorage.setItem(RENDER_MARK_KEY, text);
    expect(readRenderMark()).toBeNull();
  });

  it.each<[unknown, StopReason]>([
    [{ reason: 'unresponsive' }, 'unresponsive'],
    [{ reason: 'memory' }, 'memory'],
    [{ reason: 'crashed' }, 'crashed'],
    [{ reason: 'other' }, 'crashed'],
    [null, 'crashed'],
  ])('takes the restart reason of %j as %s', (payload, reason) => {
    expect(restartReason(payload)).toBe(reason);
  });

  it.each<[StopReason, string]>([
    ['unresponsive', '\u201cSpin\u201d stopped responding and was stopped.'],
    ['memory', '\u201cSpin\u201d used too much memory and was stopped.'],
    ['crashed', '\u201cSpin\u201d made the canvas view crash and was stopped.'],
    ['unfinished', '\u201cSpin\u201d did not finish rendering last time, so it was not run again.'],
  ])('says why the canvas was stopped (%s)', (reason, text) => {
    expect(stoppedMessage('Spin.jsx', reason)).toBe(text);
  });
});

describe('the canvas stopped after a hang or crash', () => {
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  const library = (activeId: string | null, selectCanvas = vi.fn()) => ({ canvases: [{ id: 'c0' }, { id: 'c1' }], activeId, selectCanvas });

  it('is the one a start finds still being rendered: selected, and shown with its line', () => {
    markRendering('c1', 'Spin.jsx');
    const lib = library('c0');
    const { result } = renderHook(() => useStoppedCanvas(lib));
    expect(result.current.stopped).toEqual({ id: 'c1', message: stoppedMessage('Spin.jsx', 'unfinished') });
    expect(lib.selectCanvas).toHaveBeenCalledWith('c1');
    act(() => result.current.runAgain());
    expect(result.current.stopped).toBeNull();
  });

  it('is the one in the frame when the shell restarted the web process, with the reason', () => {
    markRendering('c1', 'Spin.jsx');
    markSettled('c1');
    const { result } = renderHook(() => useStoppedCanvas(library('c1')));
    expect(result.current.stopped).toBeNull();
    act(() => listeners.get('web-process-restarted')!({ event: 'web-process-restarted', payload: { reason: 'unresponsive' } }));
    expect(result.current.stopped).toEqual({ id: 'c1', message: '\u201cSpin\u201d stopped responding and was stopped.' });
  });

  it('holds every render in the shell until the page has heard of a restart, then until the stopped canvas is selected', async () => {
    shell.desktop = true;
    markRendering('c1', 'Spin.jsx');
    markSettled('c1');
    const selectCanvas = vi.fn();
    const { result, rerender } = renderHook(({ activeId }) => useStoppedCanvas({ ...library(activeId), selectCanvas }), { initialProps: { activeId: 'c0' } });
    expect(result.current.holding).toBe(true);
    await act(async () => {
      await settle();
      listeners.get('web-process-restarted')!({ event: 'web-process-restarted', payload: { reason: 'unresponsive' } });
      shell.answerCall();
      await settle();
    });
    // The page has heard, but the canvas in the frame would still be the other one.
    expect(selectCanvas).toHaveBeenCalledWith('c1');
    expect(result.current.holding).toBe(true);
    rerender({ activeId: 'c1' });
    expect(result.current).toMatchObject({ holding: false, stopped: { id: 'c1' } });
    // A later start finds it unfinished and does not run it either.
    expect(readRenderMark()).toEqual({ id: 'c1', name: 'Spin.jsx', rendering: true });
    rerender({ activeId: 'c0' });
    expect(result.current.holding).toBe(false);
  });

  it('holds nothing after a clean start in the shell', () => {
    shell.desktop = true;
    const { result } = renderHook(() => useStoppedCanvas(library('c0')));
    expect(result.current).toMatchObject({ holding: false, stopped: null });
  });

  it('is none after a clean start', () => {
    const lib = library('c0');
    const { result } = renderHook(() => useStoppedCanvas(lib));
    expect(result.current.stopped).toBeNull();
    expect(lib.selectCanvas).not.toHaveBeenCalled();
  });

  it('runs nothing in the renderer until the user runs it again', () => {
    const onRunAgain = vi.fn();
    const view = render(<CanvasFrame code="export default function Spin() { while (true) {} }" meta={META} frameSrc={FRAME_SRC} stopped={{ message: 'stopped line', onRunAgain }} />);
    expect(document.getElementById('canvas-iframe')).toBeNull();
    expect(screen.getByTestId('canvas-stopped').textContent).toContain('stopped line');
    expect(screen.queryByTestId('canvas-loading')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Run again' }));
    expect(onRunAgain).toHaveBeenCalled();
    view.rerender(<CanvasFrame code="export default function Spin() { while (true) {} }" meta={META} frameSrc={FRAME_SRC} />);
    expect(document.getElementById('canvas-iframe')).not.toBeNull();
  });

  it('is marked while its render is under way, and settled by the frame answer', () => {
    render(<CanvasFrame code="export default () => 1" meta={META} frameSrc={FRAME_SRC} />);
    const frame = document.getElementById('canvas-iframe') as HTMLIFrameElement;
    vi.spyOn(frame.contentWindow!, 'postMessage').mockImplementation(() => {});
    const post = (data: unknown) => act(() => void window.dispatchEvent(new MessageEvent('message', { data, source: frame.contentWindow, origin: 'quillo://canvas' })));
    post({ type: 'ready' });
    expect(readRenderMark()).toEqual({ id: 'c1', name: 'Spin.jsx', rendering: true });
    post({ type: 'rendered' });
    expect(readRenderMark()).toEqual({ id: 'c1', name: 'Spin.jsx', rendering: false });
  });
});
