import { useCallback, useEffect, useRef, useState } from 'react';
import { isDesktopShell, listen, path } from '@quillo/common/pageApi/index';
import { markRendering, readRenderMark, restartReason, stoppedMessage, WEB_PROCESS_RESTARTED_EVENT, type RenderMark } from './renderMark';

export interface StoppedCanvas {
  id: string;
  message: string;
}

export interface StoppedCanvasState {
  /** The canvas the page does not run on its own, with the line to show in its place. */
  stopped: StoppedCanvas | null;
  /**
   * Nothing may render yet: the page has not heard whether the shell restarted it, or the
   * stopped canvas is not selected yet (any other render would take its render mark).
   */
  holding: boolean;
  /** The user asks to run it again. */
  runAgain(): void;
}

/**
 * The canvas a hang or crash stopped. At start, a render mark that was never settled names it;
 * the shell's `web-process-restarted` event names the canvas that was in the frame when the web
 * process was ended. That canvas is selected (once it is in the library) and not run until the
 * user asks, also by later starts; nothing is deleted.
 */
export function useStoppedCanvas(library: { canvases: readonly { id: string }[]; activeId: string | null; selectCanvas(id: string): void }): StoppedCanvasState {
  // Read before this page renders anything, so the mark is the one the last page left.
  const startMark = useRef<RenderMark | null | undefined>(undefined);
  if (startMark.current === undefined) startMark.current = readRenderMark();
  const [stopped, setStopped] = useState<StoppedCanvas | null>(() => {
    const mark = startMark.current;
    return mark?.rendering ? { id: mark.id, message: stoppedMessage(mark.name, 'unfinished') } : null;
  });

  // Outside the desktop shell there is no such event to wait for, and without a mark the event
  // names no canvas: a clean start holds nothing (and renders the shell only once).
  const [heard, setHeard] = useState(() => !isDesktopShell() || startMark.current === null);

  useEffect(() => {
    const mark = startMark.current;
    if (!mark) return;
    let unlisten: (() => void) | null = null;
    let done = false;
    const hear = () => {
      if (!done) setHeard(true);
    };
    listen<unknown>(WEB_PROCESS_RESTARTED_EVENT, (event) => {
      // Unfinished again, so that a later start does not run it on its own either.
      markRendering(mark.id, mark.name);
      setStopped({ id: mark.id, message: stoppedMessage(mark.name, restartReason(event.payload)) });
    }).then(
      (stop) => {
        if (done) stop();
        else unlisten = stop;
        // The shell hands answers and events over in the order it issued them: once the
        // answer to a call made now is in, an event it held for this page has been heard.
        if (isDesktopShell()) path.sep().then(hear, hear);
      },
      hear,
    );
    return () => {
      done = true;
      unlisten?.();
    };
  }, []);

  const { canvases, activeId, selectCanvas } = library;
  const selected = useRef<string | null>(null);
  useEffect(() => {
    if (!stopped || selected.current === stopped.id) return;
    if (!canvases.some((canvas) => canvas.id === stopped.id)) return;
    selected.current = stopped.id;
    if (activeId !== stopped.id) selectCanvas(stopped.id);
  }, [stopped, canvases, activeId, selectCanvas]);

  const runAgain = useCallback(() => setStopped(null), []);
  const unselected = stopped !== null && selected.current !== stopped.id && activeId !== stopped.id && canvases.some((canvas) => canvas.id === stopped.id);
  return { stopped, holding: !heard || unselected, runAgain };
}
