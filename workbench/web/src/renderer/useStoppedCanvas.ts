import { useCallback, useEffect, useRef, useState } from 'react';
import { listen } from '@quillo/common/pageApi/index';
import { readRenderMark, restartReason, stoppedMessage, WEB_PROCESS_RESTARTED_EVENT, type RenderMark } from './renderMark';

export interface StoppedCanvas {
  id: string;
  message: string;
}

export interface StoppedCanvasState {
  /** The canvas the page does not run on its own, with the line to show in its place. */
  stopped: StoppedCanvas | null;
  /** The user asks to run it again. */
  runAgain(): void;
}

/**
 * The canvas a hang or crash stopped. At start, a render mark that was never settled names it;
 * the shell's `web-process-restarted` event names the canvas that was in the frame when the web
 * process was ended. That canvas is selected (once it is in the library) and not run until the
 * user asks; nothing is deleted.
 */
export function useStoppedCanvas(library: { canvases: readonly { id: string }[]; activeId: string | null; selectCanvas(id: string): void }): StoppedCanvasState {
  // Read before this page renders anything, so the mark is the one the last page left.
  const startMark = useRef<RenderMark | null | undefined>(undefined);
  if (startMark.current === undefined) startMark.current = readRenderMark();
  const [stopped, setStopped] = useState<StoppedCanvas | null>(() => {
    const mark = startMark.current;
    return mark?.rendering ? { id: mark.id, message: stoppedMessage(mark.name, 'unfinished') } : null;
  });

  useEffect(() => {
    let unlisten: (() => void) | null = null;
    let done = false;
    listen<unknown>(WEB_PROCESS_RESTARTED_EVENT, (event) => {
      const mark = startMark.current;
      if (mark) setStopped({ id: mark.id, message: stoppedMessage(mark.name, restartReason(event.payload)) });
    }).then(
      (stop) => {
        if (done) stop();
        else unlisten = stop;
      },
      () => {}, // Outside the desktop shell there is no such event.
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
  return { stopped, runAgain };
}
