/**
 * Typing in the page's fields, as a signal for background work that would hold up the next
 * keystroke: a canvas frame page's load runs its scripts and its warm-up on this page's main
 * thread, in tasks of up to several hundred milliseconds, so such work waits for a pause.
 */

/** How long after the last typed character the user counts as no longer typing. */
export const TYPING_PAUSE_MS = 500;

let lastTyped = Number.NEGATIVE_INFINITY;

// Listening from the module's load on, so typing done before the first question is known.
if (typeof document !== 'undefined') {
  document.addEventListener(
    'input',
    () => {
      lastTyped = Date.now();
    },
    { capture: true, passive: true },
  );
}

/** Milliseconds until the user will have paused typing for `pauseMs`; 0 once they have. */
export function typingPauseLeft(pauseMs = TYPING_PAUSE_MS): number {
  return Math.max(0, lastTyped + pauseMs - Date.now());
}
