/**
 * The page's start order, as one explicit signal: the library list is painted first (from
 * browser storage, or from the project folder when storage held no canvas), and only then may
 * work that competes for the main thread begin: the canvas frame's warm-up (compiler and
 * libraries), the search index, the folder merge.
 *
 * The workspace store raises the signal once per page; anything may wait for it. It never
 * resets: a second mount in one page (a development remount) finds it raised.
 */
import { useEffect, useState } from 'react';

let raise: () => void = () => undefined;
const painted = new Promise<void>((resolve) => {
  raise = resolve;
});
let raised = false;

/** Resolves once the library list has been painted. */
export function whenLibraryPainted(): Promise<void> {
  return painted;
}

export function libraryPainted(): boolean {
  return raised;
}

/** Raises the signal; later calls do nothing. */
export function markLibraryPainted(): void {
  raised = true;
  raise();
}

/** A hidden page gets no animation frames; past this, the work starts without one. */
const NO_FRAME_FALLBACK_MS = 500;

/** Calls `run` once, after the browser has painted what the current task rendered. */
export function afterNextPaint(run: () => void): () => void {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    clearTimeout(fallback);
    run();
  };
  const fallback = setTimeout(once, NO_FRAME_FALLBACK_MS);
  // A task queued from an animation frame runs after that frame has been painted.
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(once, 0));
  return () => {
    done = true;
    clearTimeout(fallback);
  };
}

/** True once the library list has been painted; re-renders its component then. */
export function useLibraryPainted(): boolean {
  const [painted, setPainted] = useState(libraryPainted);
  useEffect(() => {
    if (painted) return undefined;
    let live = true;
    void whenLibraryPainted().then(() => live && setPainted(true));
    return () => {
      live = false;
    };
  }, [painted]);
  return painted;
}
